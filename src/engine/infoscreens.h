#pragma once
// Screens between the tests: a text screen with a continue button and a progress band
// (TQInfo), its session-opening and session-closing variants, a picture or a blank coloured
// pause that lasts as long as a sound, a centred video, and a step that opens a web address.

#include "frame.h"
#include "percentrect.h"

#include <QImage>
#include <QStringList>

class TQInfo : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(QString Text MEMBER text_)
    Q_PROPERTY(QStringList InfoText MEMBER infoText_)
    Q_PROPERTY(QString ButtonCaption MEMBER buttonCaption_)
    Q_PROPERTY(int Timeout MEMBER timeout_)
    Q_PROPERTY(TQTransit* AfterTimeout READ afterTimeout WRITE setAfterTimeout)
    Q_PROPERTY(int ProgressPos MEMBER progressPos_)
    Q_PROPERTY(int ProgressMax MEMBER progressMax_)
    Q_PROPERTY(int TextBottom MEMBER textBottom_)
    Q_PROPERTY(bool ButtonVisible MEMBER buttonVisible_)
    Q_PROPERTY(TPersRect* ButtonPosition READ buttonPosition)
    Q_PROPERTY(TPersRect* ProgressPosition READ progressPosition)
    Q_PROPERTY(bool AdvanceAfterSound MEMBER advanceAfterSound_)
    Q_PROPERTY(int ButtonFontSize MEMBER buttonFontSize_)
    Q_PROPERTY(Color ButtonFontColor1 MEMBER buttonFontColor1_)
public:
    explicit TQInfo(QObject* owner = nullptr);

    void DoRun() override;
    void SoundDone() override;
    void Stop() override;
    void Continue(QObject* sender = nullptr);
    void TimedOut(QObject* sender = nullptr);

    TQTransit* afterTimeout() const { return afterTimeout_; }
    void setAfterTimeout(TQTransit* v) { afterTimeout_ = v; }
    TPersRect* buttonPosition() const { return buttonPosition_; }
    TPersRect* progressPosition() const { return progressPosition_; }

protected:
    // The date and time results written when a session opens or closes.
    void writeDateAndTime();

private:
    QString text_;
    QStringList infoText_;
    QString buttonCaption_ = QStringLiteral("Continue");
    int timeout_ = -1;
    QPointer<TQTransit> afterTimeout_;
    int progressPos_ = 0;
    int progressMax_ = 0;
    int textBottom_ = 60;
    bool buttonVisible_ = true;
    TPersRect* buttonPosition_;
    TPersRect* progressPosition_;
    bool advanceAfterSound_ = false;
    int buttonFontSize_ = -1;
    Color buttonFontColor1_ = colors::Green;
    StepTimer timer_;
};

class TQStart : public TQInfo {
    Q_OBJECT
public:
    explicit TQStart(QObject* owner = nullptr) : TQInfo(owner) {}
    void DoRun() override;
};

class TQFinish : public TQInfo {
    Q_OBJECT
public:
    explicit TQFinish(QObject* owner = nullptr) : TQInfo(owner) {}
    void DoRun() override;
};

// Window colour to set once a picture's or video's sound has finished.
class ColorRestore : public QObject {
    Q_OBJECT
public:
    enum INRestoreColor { inBackground, inDefault, inLast };
    Q_ENUM(INRestoreColor)
};

// Shared by the picture and the video screen: the window colour while shown and after.
class TQColouredScreen : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(TPersRect* PicturePos READ picturePos)
    Q_PROPERTY(bool AdvanceAfterSound MEMBER advanceAfterSound_)
    Q_PROPERTY(Color Background MEMBER background_)
    Q_PROPERTY(ColorRestore::INRestoreColor RestoreColor MEMBER restoreColor_)
    Q_PROPERTY(Color DefaultColor MEMBER defaultColor_)
public:
    explicit TQColouredScreen(QObject* owner = nullptr);
    TPersRect* picturePos() const { return picturePos_; }
    void Stop() override;

protected:
    void saveAndSetBackground();
    void restoreBackground();

    TPersRect* picturePos_;
    bool advanceAfterSound_ = true;
    Color background_ = colors::Black;
    ColorRestore::INRestoreColor restoreColor_ = ColorRestore::inLast;
    Color defaultColor_ = colors::ScrollBar;
    Color saved_;
};

class TQPicture : public TQColouredScreen {
    Q_OBJECT
    Q_PROPERTY(QImage Picture MEMBER picture_)
public:
    explicit TQPicture(QObject* owner = nullptr);
    void DoRun() override;
    void SoundDone() override;

private:
    QImage picture_;
};

class TQVideo : public TQColouredScreen {
    Q_OBJECT
public:
    explicit TQVideo(QObject* owner = nullptr) : TQColouredScreen(owner) {}
    void DoRun() override;
    void SoundDone() override;
    virtual void VideoDone();
};

class TQWebQFrame : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(QString sURL MEMBER url_)
public:
    explicit TQWebQFrame(QObject* owner = nullptr) : TQFrame(owner) {}
    void DoRun() override;
    // The station's own address for this step, in place of the battery's.
    void setUrl(const QString& url) { url_ = url; }
    // Why `url` cannot be opened as a web page, or empty when it can.
    static QString addressProblem(const QString& url);
    // True for an address under the top-level names kept for examples and for names that
    // never resolve (*.example, *.invalid): the battery's shipped address, which no station
    // can reach.
    static bool isPlaceholder(const QString& url);

private:
    QString url_;
};

// A clickable link: confirms, then opens its address in the browser.
class TQURLLabel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(QString URL READ url WRITE SetURL)
public:
    explicit TQURLLabel(QObject* owner = nullptr) : QObject(owner) {}
    void SetURL(const QString& v);
    QString url() const { return url_; }
    QString caption() const { return caption_; }
    void setCaption(const QString& v) { caption_ = v; }
    // Blue, underlined: the look of a link.
    static Color linkColor() { return colors::Blue; }
    void Click(QBase* host);

private:
    QString caption_;
    QString url_;
};
