#include "platform/gui/FontCache.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <algorithm>

#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace Ostrel {

namespace {

constexpr int DEFAULT_PIXEL_SIZE = 12;
// Junicode covers the characters of medieval texts (MUFI); its releases name the family
// differently. Symbola has the few that it lacks (the cuatrillo with comma, the guarded daggers).
const char* const TEXT_FALLBACK_FACES[] = {"Junicode", "Junicode Two Beta", "Symbola"};
constexpr double EM_PER_CELL = 2048.0 / 2384.0;

using FontsByHeight = std::map<int, std::unique_ptr<QFont>>;

struct CCacheState
{
    std::mutex lock;
    std::map<CUniString, FontsByHeight> regular;
    std::map<CUniString, FontsByHeight> bold;
    std::map<double, std::unique_ptr<QFont>> uiFonts;
    std::set<CUniString> privateFaces;
    std::map<CUniString, int> privateFontIds;
};

CCacheState& State()
{
    static CCacheState state;
    return state;
}

// The installed face the system draws in place of face, empty when face itself is installed.
// Asked once a face: the answer needs the font database's search.
QString SystemSubstitute(const QString& face)
{
    static std::mutex lock;
    static std::map<QString, QString> substitutes;
    std::lock_guard<std::mutex> guard(lock);
    const auto known = substitutes.find(face);
    if (known != substitutes.end())
        return known->second;
    QString substitute;
    if (!face.isEmpty() && !QFontDatabase::hasFamily(face)) {
        QFont alone(face);
        alone.setStyleHint(QFont::SansSerif);
        substitute = QFontInfo(alone).family();
    }
    return substitutes.emplace(face, substitute).first->second;
}

} // namespace

QStringList CFontCache::WithTextFallbacks(const QString& face)
{
    QStringList faces{face};
    // A face that is not installed would give way to the first text fallback, a serif face of
    // other metrics ("Arial" drawn in Junicode, its panels' last lines cut off): the face the
    // system's font configuration puts in its place (Liberation Sans for Arial) comes first.
    const QString substitute = SystemSubstitute(face);
    if (!substitute.isEmpty())
        faces.append(substitute);
    for (const char* fallback : TEXT_FALLBACK_FACES)
        faces.append(QString::fromLatin1(fallback));
    return faces;
}

int CFontCache::HeightToPixelSize(int height)
{
    if (height < 0)
        return -height;
    if (height == 0)
        return DEFAULT_PIXEL_SIZE;
    return std::max(1, static_cast<int>(height * EM_PER_CELL + 0.5));
}

const QFont* CFontCache::GetFont(const CUniString& face, int height, bool bold)
{
    CCacheState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    FontsByHeight& fonts = (bold ? state.bold : state.regular)[face];
    std::unique_ptr<QFont>& font = fonts[height];
    if (!font) {
        font = std::make_unique<QFont>(face);
        font->setFamilies(WithTextFallbacks(face));
        font->setPixelSize(HeightToPixelSize(height));
        font->setWeight(bold ? QFont::Bold : QFont::Normal);
        font->setStyleHint(QFont::SansSerif);
    }
    return font.get();
}

const QFont* CFontCache::GetGdiplusFont(double size)
{
    CCacheState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    std::unique_ptr<QFont>& font = state.uiFonts[size];
    if (!font) {
        font = std::make_unique<QFont>(QString::fromLatin1(UI_FACE));
        font->setFamilies(WithTextFallbacks(QString::fromLatin1(UI_FACE)));
        font->setStyleHint(QFont::SansSerif);
        font->setPixelSize(std::max(1, static_cast<int>(size + 0.5)));
    }
    return font.get();
}

bool CFontCache::AddPrivateFontFile(const CUniString& path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0)
        return false;
    CCacheState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.privateFaces.insert(CUniString(UI_FACE));
    state.privateFontIds[path] = id;
    return true;
}

void CFontCache::RemovePrivateFontFile(const CUniString& path)
{
    CCacheState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    const auto entry = state.privateFontIds.find(path);
    if (entry == state.privateFontIds.end())
        return;
    QFontDatabase::removeApplicationFont(entry->second);
    state.privateFontIds.erase(entry);
    state.privateFaces.erase(CUniString(UI_FACE));
}

bool CFontCache::IsPrivateFace(const CUniString& face)
{
    CCacheState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.privateFaces.count(face) > 0;
}

void CFontCache::FreeAll()
{
    CCacheState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.regular.clear();
    state.bold.clear();
    state.uiFonts.clear();
}

} // namespace Ostrel
