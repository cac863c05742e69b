/*
 * Shows a questionnaire page full-size over a given window, in a web view whose main frame stays
 * on the starting site. open creates the widget, and it deletes itself when closed. Its
 * constructor builds an in-memory profile, a page whose navigation filter uses sameSite and a Done
 * button, then starts loading. The first finished load decides success: a failure goes to the
 * failed callback and closes the view. Refused navigations and downloads go to the note callback,
 * and an event filter on the window keeps the view the same size as the window.
 */
#include "questionnaireview.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// A page that only goes where the questionnaire's site is.
class SitePage : public QWebEnginePage {
public:
    SitePage(QWebEngineProfile* profile, QUrl start, std::function<void(const QString&)> note, QObject* parent)
        : QWebEnginePage(profile, parent), start_(std::move(start)), note_(std::move(note)) {}

protected:
    // Main-frame navigation passes only for the start site. Subframes may also load any http or
    // https address, while other schemes are refused for both.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (QuestionnaireView::sameSite(start_, url)) return true;
        // Frames of other sites inside the page (a map, a video) may load; the page itself stays.
        if (!isMainFrame && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))) return true;
        if (note_) note_(QStringLiteral("The questionnaire's page was kept from going to \"%1\".").arg(url.toString()));
        return false;
    }
    // Returning no page refuses every request for a new window, including links that target one.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    QUrl start_;
    std::function<void(const QString&)> note_;
};

}  // namespace

bool QuestionnaireView::sameSite(const QUrl& start, const QUrl& target) {
    // A target with no host, such as a file or about URL, is never on the site.
    if (target.scheme() != start.scheme() || target.host().isEmpty()) return false;
    const QString host = target.host().toLower(), site = start.host().toLower();
    return (host == site || host.endsWith(QLatin1Char('.') + site)) && target.port() == start.port();
}

void QuestionnaireView::open(QWidget* window, const QString& url, std::function<void(const QString&)> failed,
                             std::function<void(const QString&)> note) {
    // The new widget is not kept here: the window is its parent, and WA_DeleteOnClose deletes it
    // when it closes.
    new QuestionnaireView(window, QUrl(url), std::move(failed), std::move(note));
}

QuestionnaireView::QuestionnaireView(QWidget* window, const QUrl& url, std::function<void(const QString&)> failed,
                                     std::function<void(const QString&)> note)
    : QWidget(window), start_(url) {
    setObjectName(QStringLiteral("QuestionnaireView"));
    setAttribute(Qt::WA_DeleteOnClose);
    // An off-the-record profile: cookies, cache and form data stay in memory and go with it.
    profile_ = new QWebEngineProfile(this);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // Every download the page starts is noted and then cancelled. note is captured by value so the
    // handler keeps its own copy.
    connect(profile_, &QWebEngineProfile::downloadRequested, this, [note](QWebEngineDownloadRequest* d) {
        if (note) note(QStringLiteral("The questionnaire's page was kept from downloading \"%1\".").arg(d->url().toString()));
        d->cancel();
    });
    view_ = new QWebEngineView(this);
    // The page belongs to the view, which goes before the profile (see the destructor).
    auto* page = new SitePage(profile_, start_, note, view_);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    view_->setPage(page);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    view_->setAcceptDrops(false);
    // Only the first page's loading tells whether the questionnaire could be shown.
    auto reported = std::make_shared<bool>(false);
    // reported is shared between calls of the handler. Start events are skipped, so the first
    // finished load, successful or not, is the only one judged. Later failed loads leave the view
    // open.
    connect(page, &QWebEnginePage::loadingChanged, this, [this, failed, reported](const QWebEngineLoadingInfo& info) {
        if (*reported || info.status() == QWebEngineLoadingInfo::LoadStartedStatus) return;
        *reported = true;
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) return;
        const QString why = info.errorString().isEmpty() ? QStringLiteral("the page did not load") : info.errorString();
        if (failed) failed(why);
        // With WA_DeleteOnClose this also deletes the view, so a page that could not load is not
        // left on screen.
        close();
    });

    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("QuestionnaireDone"));
    QFont f = done->font();
    f.setPixelSize(24);
    f.setBold(true);
    done->setFont(f);
    done->setMinimumSize(200, 64);
    // NoFocus keeps the keyboard on the page, so keys typed into the form cannot press Done.
    done->setFocusPolicy(Qt::NoFocus);
    connect(done, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(view_, 1);
    layout->addWidget(done, 0, Qt::AlignHCenter);

    // The view is a child of the window, so without watching the window's resizes it would keep
    // the size it had when opened.
    window->installEventFilter(this);
    resizeToWindow();
    show();
    raise();
    view_->setFocus();
    view_->load(start_);
}

QuestionnaireView::~QuestionnaireView() {
    // The page goes before its profile.
    delete view_;
}

void QuestionnaireView::resizeToWindow() {
    if (parentWidget()) setGeometry(parentWidget()->rect());
}

bool QuestionnaireView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) resizeToWindow();
    // Returning the base answer lets the resize still reach the window itself.
    return QWidget::eventFilter(watched, event);
}
