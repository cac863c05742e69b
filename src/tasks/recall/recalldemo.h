#pragma once
// A narrated text screen: Text is shown while SoundFile plays, and the step ends with the
// narration. The demonstration tour introduces the spoken-answer tests with it.

#include "engine/frame.h"

#include <QStringList>

class TQRecallDemo : public TQFrame {
    Q_OBJECT
    Q_PROPERTY(QStringList Text MEMBER text_)
public:
    explicit TQRecallDemo(QObject* owner = nullptr) : TQFrame(owner) {}

    void DoRun() override;
    void SoundDone() override { Finish(); }

private:
    QStringList text_{QStringLiteral("Text")};
};
