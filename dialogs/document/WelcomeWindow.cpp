/*
 * Builds the start page of the program from labels and check boxes at fixed places and passes what
 * the user does there to the host. Links and clickable pictures carry a numeric id; both kinds end
 * in OnControl, which turns the id into a command, a recent document or an address to open. Mouse
 * moves over the feature picture go through eventFilter to a hit test on HOT_AREAS, which picks a
 * text and the panel to show it in. The constructor has two layouts: with a newer build known, a
 * notice and a download link replace the feature picture and its panels. The host is used up to
 * the destructor, so it must outlive the window.
 */
#include "dialogs/document/WelcomeWindow.h"

#include "dialogs/document/WelcomeHost.h"
#include "foundation/Parameter.h"
#include "foundation/ParameterMap.h"
#include "platform/gui/FontCache.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>
#include <functional>

namespace Ostrel {

namespace {

// Counts the window objects between constructor and destructor, hidden ones included. It is a
// plain int, so windows may be created and destroyed on the GUI thread only.
int g_OpenCount = 0;

const char* const DEFAULT_TEXT =
    "What's new:\n\n \u2022 Support of PNG and JPG\n \u2022 Baselines for text lines\n \u2022 Text "
    "production type\n \u2022 Advert, Chem and Music\n \u2022 Captions for reading order\n   "
    "groups and layers\n \u2022 Border detection (experimental)";

// One tile of the feature picture. The same rectangle serves for drawing the tile and for finding
// it under the mouse, so moving a tile here moves both.
struct HotArea
{
    QRect rectangle;
    int panel; // 0: panel 10030, 1: panel 10031
    const char* caption;
    const char* text;
};

// Rectangles in picture pixels (left, top, right, bottom).
QRect Area(int left, int top, int right, int bottom)
{
    // The two-point form of QRect includes both corners: Area(210, 5, 325, 145) is 116 wide and
    // 141 high. The hit test compares with the same inclusive edges.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// No two rectangles overlap, so the order of the entries decides only the colour of a tile, not
// which one the mouse finds. All must stay inside the picture of 716 by 471 pixels. The captions
// and texts are UTF-8 and are read with fromUtf8, or the bullets would come out wrong.
const HotArea HOT_AREAS[] = {
    {Area(210, 5, 325, 145), 0, "Reading order",
     "Reading Order\n  \u2022 Hierarchical\n  \u2022 Ordered and unordered relations\n  \u2022 "
     "Graphical presentation\n\nLayers\n  \u2022 Allows the definition of over-\n    lapping "
     "regions\n"},
    {Area(6, 167, 166, 324), 0, "Images",
     "\nSupported Image Formats:\n  \u2022 TIFF, PNG and JPEG\n\nSupported Colour Depths:\n  "
     "\u2022 Colour (24/32 bit, 8 bit)\n  \u2022 Greyscale (8 bit)\n  \u2022 Black-and-white (1 "
     "bit)\n"},
    {Area(18, 325, 123, 447), 0, "Binarisation",
     "\n\n\n\u2022 Integrated binarization\n\u2022 Noise removal tools\n"},
    {Area(167, 146, 333, 324), 0, "Regions",
     "\n\n\u2022 Different region types (text, image,\n  chart, noise, ...)\n\u2022 Polygonal "
     "outlines\n\u2022 Semi-automated tools\n"},
    {Area(365, 190, 470, 324), 1, "Text lines",
     "\u2022 Semi-automated definition\n\u2022 Auto-detection tool\n\u2022 Relation to parent "
     "region\n"},
    {Area(471, 190, 588, 324), 1, "Words",
     "\u2022 Semi-automated definition\n\u2022 Relation to parent text line\n"},
    {Area(589, 190, 695, 324), 1, "Glyphs",
     "\u2022 Semi-automated definition\n\u2022 Relation to parent word\n"},
    {Area(211, 325, 342, 454), 1, "Attributes",
     "\u2022 Type specific attributes\n  (e.g. for text regions:\n     - Text type\n     - Text "
     "and background colour\n     - Reading direction\n     - Language\n     - Font size\n     - "
     "Orientation\n"},
    {Area(343, 325, 479, 454), 1, "Text",
     "\n\u2022 Unicode text content\n\u2022 Special characters\n\u2022 Text propagation from "
     "parent to child\n  and vice versa\n\u2022 Extended font for characters that are\n  not yet "
     "part of the Unicode standard\n\u2022 Text overlay on document image\n\u2022 Text search and "
     "text export\n"},
    {Area(469, 7, 583, 121), 0, "Validation",
     "\u2022 Validation against ground truthing\n  rules and guidelines\n\u2022 Highlighting of "
     "problems in the \n  document image view\n\u2022 Three levels of severity (error, \n  "
     "warning and info)\n"},
};

// The program's own pictures, drawn at run time.
QPixmap Picture(QSize size, const std::function<void(QPainter&, QRect)>& draw)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing box keeps a margin for the pen width, so thick outlines are not cut at the edge.
    // For a picture of 70 by 70 it runs from 2 to 66 in both directions.
    draw(painter, QRect(QPoint(0, 0), size).adjusted(2, 2, -3, -3));
    return pixmap;
}

// Draws a sheet with lines of "text" whose distance follows the height of the box. In the
// new-document picture the box runs from 6 to 62 (height 57): the first line is at 6 + 11 = 17,
// the next ones follow every 9 pixels up to 53, and 62 is no longer drawn.
void DrawPage(QPainter& painter, QRect box, const QColor& accent)
{
    painter.setPen(QPen(QColor(90, 90, 90), 2));
    painter.setBrush(QColor(250, 250, 250));
    painter.drawRect(box);
    painter.setPen(QPen(accent, 3));
    for (int y = box.top() + box.height() / 5; y < box.bottom() - 4; y += box.height() / 6)
        painter.drawLine(box.left() + 6, y, box.right() - 6, y);
}

QPixmap FeaturePicture(QSize size)
{
    // The drawing box is ignored, since the tiles have their places in picture pixels already.
    return Picture(size, [](QPainter& painter, QRect) {
        const QColor colours[] = {QColor(70, 130, 200), QColor(90, 170, 90), QColor(200, 140, 60),
                                  QColor(170, 90, 160)};
        int n = 0;
        for (const HotArea& area : HOT_AREAS) {
            // The four colours repeat, so the fifth tile has the colour of the first.
            const QColor colour = colours[n++ % 4];
            painter.setPen(QPen(colour, 2));
            painter.setBrush(colour.lighter(185));
            // The visible tile is 3 pixels smaller on each side than the area that reacts to the
            // mouse.
            painter.drawRoundedRect(area.rectangle.adjusted(3, 3, -3, -3), 8, 8);
            painter.setPen(colour.darker(150));
            painter.drawText(area.rectangle, Qt::AlignCenter, QString::fromUtf8(area.caption));
        }
    });
}

} // namespace

// Creates all controls, then registers with the host and fills in the recent documents. The order
// of creation is also the stacking order: a later child lies above an earlier one where they
// overlap.
CWelcomeWindow::CWelcomeWindow(CWelcomeHost& host, QWidget* parent) : QWidget(parent), m_Host(host)
{
    ++g_OpenCount;
    setObjectName(QStringLiteral("welcome"));
    setWindowTitle(QStringLiteral("Welcome"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
    const int cy = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // The title bar height of the style is taken off the height, and the controls at the bottom
    // are moved up by the same amount. With a title bar of 30 the window is 540 high and the check
    // box starts at 498 instead of 528.
    setFixedSize(1000, 570 - cy);

    CParameterMap* settings = m_Host.GetUserSettings();
    CParameter* showAtStart = settings ? settings->GetParamForId(PARAM_SHOW_AT_START) : nullptr;
    // A missing parameter is added now, with true as its value, because the check box handler
    // below only changes a parameter it finds and never creates one.
    if (settings && !showAtStart) {
        showAtStart = new CBoolParameter(PARAM_SHOW_AT_START, "Show welcome window",
                                         "Show welcome window on startup of Quillora", true);
        settings->Add(showAtStart);
    }
    if (showAtStart)
        showAtStart->SetVisible(false);
    const auto* newest =
        settings ? dynamic_cast<CIntParameter*>(settings->GetParamForId(PARAM_NEWEST_BUILD))
                 : nullptr;
    // No settings, no such parameter or one of another type gives a null pointer and counts as no
    // newer build. An equal build number is not newer either.
    m_NewerBuild = newest && newest->GetValue() > m_Host.GetOwnBuild();

    m_ShowAtStart =
        new QCheckBox(QStringLiteral("Show this window each time Quillora is started"), this);
    m_ShowAtStart->setObjectName(QStringLiteral("check_10000"));
    m_ShowAtStart->setGeometry(QRect(QPoint(10, 528 - cy), QPoint(405, 553 - cy)));
    if (const QFont* font = CFontCache::GetFont(CUniString("Arial"), 15, false))
        m_ShowAtStart->setFont(*font);
    // As wide as its text in the font it got, or the end of the text is cut off.
    m_ShowAtStart->resize(std::max(m_ShowAtStart->width(), m_ShowAtStart->sizeHint().width()),
                          std::max(m_ShowAtStart->height(), m_ShowAtStart->sizeHint().height()));
    const auto* flag = dynamic_cast<CBoolParameter*>(showAtStart);
    // Checked when there is no usable setting. The state is set before the signal is connected, so
    // building the window does not write the setting back.
    m_ShowAtStart->setChecked(!flag || flag->GetValue());
    connect(m_ShowAtStart, &QCheckBox::toggled, this, [this](bool on) {
        // The settings are asked for again at each toggle instead of keeping the pointer from the
        // constructor. Without them, or without a boolean parameter under this id, the toggle
        // changes nothing.
        CParameterMap* map = m_Host.GetUserSettings();
        if (auto* parameter =
                map ? dynamic_cast<CBoolParameter*>(map->GetParamForId(PARAM_SHOW_AT_START))
                    : nullptr) {
            parameter->SetSet(true);
            parameter->SetValue(on, true);
        }
    });

    AddLink(10001, QRect(QPoint(15, 15), QPoint(200, 40)), 17,
            QStringLiteral("Start new document"));
    AddPicture(10002, QRect(QPoint(45, 42), QPoint(115, 112)),
               Picture(QSize(70, 70),
                       [](QPainter& p, QRect box) {
                           DrawPage(p, box.adjusted(10, 4, -10, -4), QColor(120, 170, 220));
                           p.setPen(QPen(QColor(40, 150, 60), 5));
                           // The two strokes form a plus sign in the lower right corner: with
                           // right and bottom at 66 they cross at (52, 52), each 20 pixels long.
                           p.drawLine(box.right() - 14, box.bottom() - 24, box.right() - 14,
                                      box.bottom() - 4);
                           p.drawLine(box.right() - 24, box.bottom() - 14, box.right() - 4,
                                      box.bottom() - 14);
                       }),
               true);
    AddLink(10003, QRect(QPoint(15, 140), QPoint(200, 165)), 17, QStringLiteral("Open document"));
    AddPicture(10004, QRect(QPoint(45, 167), QPoint(115, 237)),
               Picture(QSize(70, 70),
                       [](QPainter& p, QRect box) {
                           p.setPen(QPen(QColor(160, 120, 30), 2));
                           p.setBrush(QColor(240, 200, 90));
                           p.drawRect(box.adjusted(4, 16, -4, -8));
                           DrawPage(p, box.adjusted(16, 4, -16, -24), QColor(120, 170, 220));
                       }),
               true);
    const QUrl site = m_Host.GetMakerSite();
    // The link is created even without an address and then hidden, so there is no text to click on
    // for a site that is not configured.
    QLabel* maker = AddLink(10005, QRect(QPoint(553, 535 - cy), QPoint(855, 555 - cy)), 14,
                            site.isEmpty() ? QString() : site.toDisplayString());
    maker->setVisible(!site.isEmpty());
    AddPicture(10006, QRect(QPoint(855, 520 - cy), QPoint(985, 550 - cy)),
               Picture(QSize(130, 30),
                       [](QPainter& p, QRect box) {
                           p.setPen(QColor(70, 70, 140));
                           p.drawText(box, Qt::AlignCenter, QStringLiteral("Quillora"));
                       }),
               false);
    // Shared by the two help buttons, which differ in colour, tooltip and id.
    const auto helpIcon = [](const QColor& colour) {
        return Picture(QSize(32, 32), [colour](QPainter& p, QRect box) {
            p.setPen(QPen(colour, 2));
            p.setBrush(Qt::white);
            p.drawRect(box.adjusted(3, 0, -3, 0));
            QFont font = p.font();
            font.setPixelSize(9);
            font.setBold(true);
            p.setFont(font);
            p.drawText(box, Qt::AlignCenter, QStringLiteral("PDF"));
        });
    };
    // The help documents are not always installed: a button without its file is not shown.
    QLabel* guide = AddPicture(10007, QRect(QPoint(945, 12), QPoint(977, 44)),
                               helpIcon(QColor(200, 60, 60)), true);
    guide->setToolTip(QStringLiteral("Open user guide (PDF)"));
    guide->setVisible(!m_Host.GetUserGuide().isEmpty());
    QLabel* introduction = AddPicture(10032, QRect(QPoint(945, 48), QPoint(977, 80)),
                                      helpIcon(QColor(60, 60, 200)), true);
    introduction->setToolTip(QStringLiteral("Open introduction (PDF)"));
    introduction->setVisible(!m_Host.GetIntroduction().isEmpty());

    // The branches exclude each other: with a newer build neither the feature picture nor the
    // panels are made, which is why the mouse handlers test the panels before using them.
    if (m_NewerBuild) {
        AddPicture(10008, QRect(QPoint(400, 150), QPoint(720, 330)),
                   Picture(QSize(320, 180),
                           [](QPainter& p, QRect box) {
                               p.setPen(QPen(QColor(40, 150, 60), 3));
                               p.setBrush(QColor(220, 245, 220));
                               p.drawRoundedRect(box, 16, 16);
                               p.drawText(box, Qt::AlignCenter,
                                          QStringLiteral("A new version is available"));
                           }),
                   false);
        AddLink(10034, QRect(QPoint(410, 350), QPoint(720, 380)), 17,
                QStringLiteral("Go to download page"));
    } else {
        // The control spans 245 to 960 and 15 to 485, both ends included, which is exactly the 716
        // by 471 pixels of the picture.
        m_FeaturePicture = AddPicture(10008, QRect(QPoint(245, 15), QPoint(960, 485)),
                                      FeaturePicture(QSize(716, 471)), false);
        m_FeaturePicture->setMouseTracking(true);
        // In picture pixels the first panel covers 0 to 195 across and 5 to 150 down, which none
        // of the hot areas reaches. The panels are created after the picture, so they lie above
        // it.
        const QRect panels[2] = {QRect(QPoint(245, 20), QPoint(440, 165)),
                                 QRect(QPoint(750, 335), QPoint(960, 475))};
        for (int i = 0; i < 2; ++i) {
            m_Panels[i] = new QLabel(this);
            m_Panels[i]->setObjectName(QStringLiteral("static_%1").arg(10030 + i));
            m_Panels[i]->setGeometry(panels[i]);
            m_Panels[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            m_Panels[i]->setStyleSheet(QStringLiteral("background: white"));
            if (const QFont* font = CFontCache::GetFont(CUniString("Arial"), 14, false))
                m_Panels[i]->setFont(*font);
            m_Panels[i]->hide();
        }
        // The same text and panel that OnFeatureMouseMove falls back to when the mouse is on no
        // tile.
        ShowInPanel(m_Panels[0], QString::fromUtf8(DEFAULT_TEXT));
        m_Panels[0]->show();
        // Made after the help buttons, the picture would lie over their left half.
        guide->raise();
        introduction->raise();
    }

    auto* recent = new QLabel(QStringLiteral("Recent Documents:"), this);
    recent->setObjectName(QStringLiteral("static_10009"));
    recent->setGeometry(QRect(QPoint(15, 264), QPoint(200, 289)));
    if (const QFont* font = CFontCache::GetFont(CUniString("Arial"), 17, false))
        recent->setFont(*font);
    // The links start empty and get their texts from RecentDocumentsChanged. Link i has the id
    // 10010 + i and sits 21 pixels below the one before: 286 to 303, then 307 to 324. RECENT_LINKS
    // must not exceed 22, as the next id, 10032, belongs to the introduction button.
    for (int i = 0; i < RECENT_LINKS; ++i)
        m_RecentLinks.push_back(
            AddLink(10010 + i, QRect(QPoint(30, 303 + 21 * i - 17), QPoint(220, 303 + 21 * i)), 14,
                    QString()));

    m_DeveloperMode = new QCheckBox(QStringLiteral("DEVELOPER MODE"), this);
    m_DeveloperMode->setObjectName(QStringLiteral("check_10033"));
    m_DeveloperMode->setGeometry(QRect(QPoint(0, 0), QPoint(150, 15)));
    // Set before the connection below, so the host does not get its own value back. The box is
    // shown only if the mode is on at this moment; after being unticked it stays visible in this
    // window.
    m_DeveloperMode->setChecked(m_Host.IsDeveloperMode());
    m_DeveloperMode->setVisible(m_Host.IsDeveloperMode());
    connect(m_DeveloperMode, &QCheckBox::toggled, this,
            [this](bool on) { m_Host.SetDeveloperMode(on); });

    // Registered only after the recent links exist, because RecentDocumentsChanged indexes all of
    // them. The direct call after it does the first filling, without waiting for a change of the
    // list.
    m_Host.WatchRecentDocuments(this);
    RecentDocumentsChanged();
}

CWelcomeWindow::~CWelcomeWindow()
{
    // From here on the host must not call RecentDocumentsChanged, since the labels it writes to
    // are about to be destroyed with the window.
    m_Host.UnwatchRecentDocuments(this);
    --g_OpenCount;
}

int CWelcomeWindow::GetOpenCount()
{
    return g_OpenCount;
}

// Makes a label that looks like a hyperlink and reports its id to OnControl when activated. The
// label is a child of the window, which deletes it.
QLabel* CWelcomeWindow::AddLink(int id, const QRect& rectangle, int fontHeight, const QString& text)
{
    auto* link = new QLabel(this);
    link->setObjectName(QStringLiteral("link_%1").arg(id));
    link->setGeometry(rectangle);
    link->setTextFormat(Qt::RichText);
    // The text is escaped, because the label reads it as rich text. The target "#" is a dummy that
    // makes the label emit linkActivated; what opens depends on the id alone.
    link->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()));
    // When the cache has no font to give, the label keeps its default one.
    if (const QFont* font = CFontCache::GetFont(CUniString("Arial"), fontHeight, false))
        link->setFont(*font);
    connect(link, &QLabel::linkActivated, this, [this, id] { OnControl(id); });
    return link;
}

QLabel* CWelcomeWindow::AddPicture(int id, const QRect& rectangle, const QPixmap& picture,
                                   bool clickable)
{
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("picture_%1").arg(id));
    label->setGeometry(rectangle);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(picture);
    label->installEventFilter(this);
    if (clickable)
        label->setCursor(Qt::PointingHandCursor);
    // The id travels with the label as a property, so one event filter serves all pictures. Zero
    // marks a picture that does not react to clicks.
    label->setProperty("controlId", clickable ? id : 0);
    return label;
}

// Watches the labels made by AddPicture. Events are noted but not consumed: the base class gets
// them afterwards and lets them go on to the label.
bool CWelcomeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_FeaturePicture && event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // The picture is centred in its control.
        const QSize size = m_FeaturePicture->pixmap().size();
        // Half of the spare room on each side is subtracted to get picture pixels. A control 20
        // pixels wider than its picture would shift x by 10; at the present sizes the shift is 0.
        OnFeatureMouseMove(at.x() - (m_FeaturePicture->width() - size.width()) / 2,
                           at.y() - (m_FeaturePicture->height() - size.height()) / 2);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // A label without the property gives 0 as well, and is skipped like a picture that is not
        // clickable.
        if (const int id = watched->property("controlId").toInt())
            OnControl(id);
    }
    return QWidget::eventFilter(watched, event);
}

void CWelcomeWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_Panels[1])
        m_Panels[1]->hide();
    QWidget::mouseMoveEvent(event);
}

void CWelcomeWindow::ShowInPanel(QLabel* panel, const QString& text)
{
    // Setting the same text again would only make the panel flicker.
    if (panel->text() != text)
        panel->setText(text);
}

// Takes picture pixels, finds the tile there and leaves exactly one panel visible. The point (300,
// 100) lies in "Reading order" and fills the first panel; (400, 200) lies in "Text lines", so the
// second panel is shown and the first hidden. Between the tiles the first panel returns with the
// default text.
void CWelcomeWindow::OnFeatureMouseMove(int x, int y)
{
    if (!m_Panels[0])
        return;
    QLabel* shown = m_Panels[0];
    QString text = QString::fromUtf8(DEFAULT_TEXT);
    for (const HotArea& area : HOT_AREAS)
        if (x >= area.rectangle.left() && x <= area.rectangle.right() && y >= area.rectangle.top()
            && y <= area.rectangle.bottom()) {
            shown = m_Panels[area.panel];
            text = QString::fromUtf8(area.text);
            break;
        }
    ShowInPanel(shown, text);
    for (QLabel* panel : m_Panels)
        panel->setVisible(panel == shown);
}

// Reads the whole list anew and writes it into the fixed set of links. Entries beyond RECENT_LINKS
// are left out, and links without an entry are hidden. As a click passes on only the position, the
// links have to follow each change of the list, or a click would open a different document from
// the one named.
void CWelcomeWindow::RecentDocumentsChanged()
{
    const std::vector<CRecentDocumentLink> entries = m_Host.GetRecentDocumentLinks();
    for (int i = 0; i < RECENT_LINKS; ++i) {
        QLabel* link = m_RecentLinks[static_cast<std::size_t>(i)];
        if (i < static_cast<int>(entries.size())) {
            const CRecentDocumentLink& entry = entries[static_cast<std::size_t>(i)];
            // Cut in the middle: long names of one collection differ at their end, and cut off
            // there they would read the same.
            const QString shown =
                link->fontMetrics().elidedText(entry.displayName, Qt::ElideMiddle, link->width());
            // Shortened first, escaped second: the other way round the cut could fall inside an
            // entity such as "&amp;" and the width would be measured on the markup.
            link->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(shown.toHtmlEscaped()));
            // A tooltip that looks like markup is shown as markup: a file named "<i>a&amp;.xml"
            // would show as another, italic name.
            link->setToolTip(Qt::convertFromPlainText(entry.path, Qt::WhiteSpacePre));
            link->show();
        } else {
            link->hide();
        }
    }
}

void CWelcomeWindow::OpenLink(const QUrl& url)
{
    // Addresses and help files that are not configured open nothing.
    if (!url.isEmpty())
        m_Host.OpenLink(url);
}

// The common end of links and pictures; a text link and the picture below it have different ids
// but do the same. Addresses are asked from the host at the moment of the click, not kept from the
// constructor.
void CWelcomeWindow::OnControl(int id)
{
    switch (id) {
    case 10001:
    case 10002:
        m_Host.TriggerCommand(57600);
        break;
    case 10003:
    case 10004:
        m_Host.TriggerCommand(57601);
        break;
    case 10005:
        OpenLink(m_Host.GetMakerSite());
        break;
    case 10007:
        OpenLink(m_Host.GetUserGuide());
        break;
    case 10032:
        OpenLink(m_Host.GetIntroduction());
        break;
    case 10034:
        OpenLink(m_Host.GetDownloadPage());
        break;
    default:
        // Maps ids back to list positions: 10012 opens entry 2. Ids outside the range do nothing.
        if (id >= 10010 && id < 10010 + RECENT_LINKS)
            m_Host.OpenRecentDocument(id - 10010);
        break;
    }
}

} // namespace Ostrel
