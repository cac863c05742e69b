/*
 * Implements the informational steps. TQInfo shows memo text, an optional continue button, a
 * progress bar and an optional time limit, and ends by button, by sound end or by time-out.
 * TQStart and TQFinish wrap it with the start or end of the session and write date and time
 * results. Picture and video steps swap the background while they run and restore it by a chosen
 * rule. The web step opens an address through the platform and finishes at once. All of them rely
 * on TQFrame's Run to reach DoRun, and on Finish to hand over.
 */
#include "infoscreens.h"

#include "memotext.h"
#include "dialogs.h"
#include "platform.h"
#include "scheduler.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

// ---- TQInfo --------------------------------------------------------------------------------

TQInfo::TQInfo(QObject* owner)
    : TQFrame(owner),
      buttonPosition_(new TPersRect(40, 70, 60, 80, this)),
      progressPosition_(new TPersRect(20, 60, 80, 65, this)) {}

// The base DoRun clears the window and starts the caption and sound first; a skipped step then
// finishes before setting any content.
void TQInfo::DoRun() {
    TQFrame::DoRun();
    if (skipThis_) {
        Finish();
        return;
    }
    host()->SetMemo(text_ + memoLines(infoText_), textBottom_);
    // Clears a timer left from an earlier run; a Timeout of 0 or less waits without limit.
    timer_.kill();
    if (timeout_ > 0) timer_.start(host()->scheduler(), timeout_, [this] { TimedOut(this); });
    if (buttonVisible_)
        host()->SetButton(0, buttonCaption_, buttonPosition_->rect(), Handler(this, &TQInfo::Continue),
                          buttonFontSize_, buttonFontColor1_);
    host()->SetProgress(progressPos_, progressMax_, progressPosition_->rect());
}

// The end of the sound advances only when AdvanceAfterSound is set.
void TQInfo::SoundDone() {
    if (advanceAfterSound_) Continue(this);
}

// A running timer means the time limit has not passed, so the sound is cut off. Finish ignores a
// second call.
void TQInfo::Continue(QObject*) {
    if (timer_.running()) {
        timer_.kill();
        host()->StopPlay();
    }
    Finish();
}

// Does nothing once the button or sound has already ended the wait.
void TQInfo::TimedOut(QObject*) {
    if (!timer_.running()) return;
    timer_.kill();
    host()->StopPlay();
    if (buttonVisible_)
        host()->SetButton(0, buttonCaption_, buttonPosition_->rect(), Handler(), -1, colors::Black);
    // AfterTimeout, when set, replaces the step's own hand-over.
    if (TQTransit* after = afterTimeout_)
        after->Go(host());
    else
        Finish();
}

void TQInfo::Stop() {
    timer_.kill();
    TQFrame::Stop();
}

// Reads the time from the scheduler's wall clock.
void TQInfo::writeDateAndTime() {
    const QDateTime now = host()->scheduler().wallClock();
    const QLocale locale = QLocale::system();
    // The station's own date and time formats; a machine with no locale set gets
    // day/month/year and a 24-hour clock. A time zone is never part of the result.
    const bool plain = locale.language() == QLocale::C;
    QString timeFormat = plain ? QStringLiteral("HH:mm:ss") : locale.timeFormat(QLocale::LongFormat);
    // Drops time-zone fields with their surrounding spaces. Example: "HH:mm:ss t" becomes
    // "HH:mm:ss".
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    const QString dateFormat = plain ? QStringLiteral("dd/MM/yyyy") : locale.dateFormat(QLocale::ShortFormat);
    host()->WriteResult(QStringLiteral("Date"), locale.toString(now.date(), dateFormat));
    host()->WriteResult(QStringLiteral("Time"), locale.toString(now.time(), timeFormat.trimmed()));
}

// ---- TQStart / TQFinish ----------------------------------------------------------------------

void TQStart::DoRun() {
    // If the session cannot start, the step shows nothing and writes nothing.
    if (!host()->StartSession()) return;
    TQInfo::DoRun();
    writeDateAndTime();
}

void TQFinish::DoRun() {
    // Writing the results before EndSession puts them in the session being closed.
    TQInfo::DoRun();
    writeDateAndTime();
    host()->EndSession();
}

// ---- pictures and videos -------------------------------------------------------------------

TQColouredScreen::TQColouredScreen(QObject* owner)
    : TQFrame(owner), picturePos_(new TPersRect(35, 40, 65, 60, this)) {}

// saved_ is what the inLast rule and Stop restore.
void TQColouredScreen::saveAndSetBackground() {
    saved_ = host()->GetBackground();
    host()->SetBackground(background_);
}

void TQColouredScreen::restoreBackground() {
    switch (restoreColor_) {
    case ColorRestore::inDefault: host()->SetBackground(defaultColor_); break;
    case ColorRestore::inLast: host()->SetBackground(saved_); break;
    // inBackground leaves the step's own colour showing.
    case ColorRestore::inBackground: break;
    }
}

void TQColouredScreen::Stop() {
    // On an abort, the earlier colour comes back whatever the rule; a step that never ran has no
    // host.
    if (host()) host()->SetBackground(saved_);
    TQFrame::Stop();
}

TQPicture::TQPicture(QObject* owner) : TQColouredScreen(owner) {}

void TQPicture::DoRun() {
    TQFrame::DoRun();
    host()->ShowPicture(picture_.isNull() ? nullptr : &picture_, picturePos_->rect());
    saveAndSetBackground();
    // Without a sound, the background is restored at once, and the step finishes only if
    // AdvanceAfterSound is set.
    if (soundFile_.isEmpty()) SoundDone();
}

void TQPicture::SoundDone() {
    restoreBackground();
    if (advanceAfterSound_) Finish();
}

void TQVideo::DoRun() {
    TQFrame::DoRun();
    saveAndSetBackground();
    if (soundFile_.isEmpty()) {
        SoundDone();
        return;
    }
    // For a video the rectangle is in pixels and only its size counts: the host centres it.
    host()->PlayFile(soundFile_, picturePos_->rect(), Handler(this, &TQVideo::VideoDone));
}

void TQVideo::SoundDone() {
    restoreBackground();
    if (advanceAfterSound_) Finish();
}

// Unlike SoundDone, the end of the video always finishes the step.
void TQVideo::VideoDone() {
    restoreBackground();
    Finish();
}

// ---- web -----------------------------------------------------------------------------------

QString TQWebQFrame::addressProblem(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty() ||
        (u.scheme() != QLatin1String("https") && u.scheme() != QLatin1String("http")))
        return QStringLiteral("\"%1\" is not a web address (http:// or https:// and a host name)").arg(url);
    return {};
}

// The host is lowercased and matched on whole labels. Example: "survey.invalid" matches, but
// "myexample" does not.
bool TQWebQFrame::isPlaceholder(const QString& url) {
    const QString host = QUrl(url).host().toLower();
    // The top-level names kept for examples and for names that never resolve.
    static const QStringList reserved{QStringLiteral("example"), QStringLiteral("invalid")};
    for (const QString& name : reserved)
        if (host == name || host.endsWith(QLatin1Char('.') + name)) return true;
    return false;
}

void TQWebQFrame::DoRun() {
    TQFrame::DoRun();
    if (!url_.isEmpty()) {
        QBase* h = host();
        h->Log(QStringLiteral("Opening the web address \"%1\".").arg(url_));
        // The subject goes on at once; a page that cannot be shown is the operator's to know.
        auto failed = [h, url = url_](const QString& reason) {
            h->Log(QStringLiteral("The web address \"%1\" could not be opened: %2.").arg(url, reason));
            h->dialogs().notice(QStringLiteral("The questionnaire could not be opened: %1.\nThe session goes on without it.")
                                    .arg(reason),
                                QStringLiteral("Questionnaire"));
        };
        if (const QString problem = addressProblem(url_); !problem.isEmpty())
            failed(problem);
        else if (isPlaceholder(url_))
            failed(QStringLiteral("it is the shipped placeholder; set [questionnaire] address= in station.ini"));
        else
            h->platform().openUrl(url_, failed);
    }
    // Finishes whether the address is empty, rejected or opened.
    Finish();
}

void TQURLLabel::SetURL(const QString& v) {
    url_ = v;
    // The address becomes the caption only when no caption was set.
    if (caption_.isEmpty() && !v.isEmpty()) caption_ = v;
}

void TQURLLabel::Click(QBase* host) {
    host->dialogs().message(QStringLiteral("Clicked"), QString(), MessageIcon::Question, MessageButtons::YesNo);
    // A failure to open is only logged.
    host->platform().openUrl(url_, [host](const QString& reason) {
        host->Log(QStringLiteral("The web address could not be opened: %1.").arg(reason));
    });
}
