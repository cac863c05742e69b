#pragma once
// A loaded battery: the control form that owns every step of one edition. Its Tag chooses
// the mode: 0 supervised (sessions, results files), non-zero the unattended demonstration.

#include <QObject>

class QBase;
class TQFrame;
class TQFrameBase;

class ControlForm : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Tag MEMBER tag_)
public:
    explicit ControlForm(const QString& edition, QObject* parent = nullptr);

    QString edition() const { return edition_; }
    int tag() const { return tag_; }
    bool demonstrationMode() const { return tag_ != 0; }

    // A component of this battery by name, or null.
    QObject* component(const QString& name) const;
    // The steps the engine knows by name.
    TQFrameBase* WelcomeScreen() const;
    TQFrameBase* Administration() const;
    TQFrameBase* Pause() const;

    // In supervised mode, Reset every visible step (on `host`, the window the session runs
    // on); in demonstration mode nothing.
    void ResetFrames(QBase* host = nullptr);

private:
    TQFrameBase* frameNamed(const char* name) const;
    QString edition_;
    int tag_ = 0;
};
