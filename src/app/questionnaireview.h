#pragma once
// The station's own web view for the questionnaire: a page over the whole test window that
// stays on the questionnaire's site. Nothing the subject does there leads elsewhere: a link
// or script that goes to another site (or to a file of the station) is refused, pop-up
// windows and downloads are refused, there is no address bar, menu or context menu, and the
// browsing profile lives in memory only, so nothing of one subject's answers is kept for the
// next. A "Done" button closes the page and shows the test window again.

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

class QWebEngineProfile;
class QWebEngineView;

class QuestionnaireView : public QWidget {
    Q_OBJECT
public:
    // Opens `url` over `window`. `failed` hears why the page could not be shown; `note` hears
    // each refused attempt to leave the site (for the session log).
    static void open(QWidget* window, const QString& url, std::function<void(const QString&)> failed,
                     std::function<void(const QString&)> note);

    // Whether `target` is on the site of `start`: the same scheme and host, or a host below it.
    static bool sameSite(const QUrl& start, const QUrl& target);

private:
    QuestionnaireView(QWidget* window, const QUrl& url, std::function<void(const QString&)> failed,
                      std::function<void(const QString&)> note);
    ~QuestionnaireView() override;
    void resizeToWindow();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QUrl start_;
    QWebEngineProfile* profile_;
    QWebEngineView* view_;
};
