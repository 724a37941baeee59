#pragma once
// CWelcomeWindow: the start page shown in the document area: links to start or open a document,
// the ten most recent documents, the two help files, a picture of the program's features whose
// areas explain themselves when the mouse moves over them (or, when a newer build is known, a
// link to the download page), the maker's site and the box that decides whether the page opens
// at start. All links go through the host's opener. GUI thread only.

#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;
class QUrl;

namespace Ostrel {

class CWelcomeHost;

class CWelcomeWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PARAM_SHOW_AT_START = 5000;
    static constexpr int PARAM_NEWEST_BUILD = 12050;
    static constexpr int RECENT_LINKS = 10;

    // host: borrowed, outlives the window.
    explicit CWelcomeWindow(CWelcomeHost& host, QWidget* parent = nullptr);
    ~CWelcomeWindow() override;

    // How many welcome windows exist.
    static int GetOpenCount();

    // The links follow the recent-documents list.
    void RecentDocumentsChanged();
    // Whether the window shows the newer build's download link instead of the feature picture.
    bool ShowsNewerBuild() const { return m_NewerBuild; }
    // The feature picture's mouse move at picture point (x, y): the area's text in its panel.
    void OnFeatureMouseMove(int x, int y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QLabel* AddLink(int id, const QRect& rectangle, int fontHeight, const QString& text);
    QLabel* AddPicture(int id, const QRect& rectangle, const QPixmap& picture, bool clickable);
    void OnControl(int id);
    void OpenLink(const QUrl& url);
    void ShowInPanel(QLabel* panel, const QString& text);

    CWelcomeHost& m_Host;
    bool m_NewerBuild = false;
    QCheckBox* m_ShowAtStart = nullptr;
    QCheckBox* m_DeveloperMode = nullptr;
    QLabel* m_Panels[2] = {nullptr, nullptr};
    QLabel* m_FeaturePicture = nullptr;
    std::vector<QLabel*> m_RecentLinks;
};

} // namespace Ostrel
