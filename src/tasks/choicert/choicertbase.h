#pragma once
// Choice reaction time: four target circles in an arc across the upper screen and a base
// circle at the bottom. The subject keeps a finger on the base; after a fore-period one target
// lights up and the subject lifts the finger and touches it as fast as possible. The base
// holds the layout, the colours and the list of trials, one line each: the target 1..4, white
// space, the fore-period in ms.

#include "engine/authoringcheck.h"
#include "engine/color.h"
#include "engine/frame.h"
#include "engine/percentrect.h"

#include <QPoint>
#include <QStringList>

class TQChoiceRTBase : public TQFrame, public AuthoringCheck {
    Q_OBJECT
    Q_PROPERTY(TPersRect* Target1Pos READ target1Pos)
    Q_PROPERTY(TPersRect* Target2Pos READ target2Pos)
    Q_PROPERTY(TPersRect* Target3Pos READ target3Pos)
    Q_PROPERTY(TPersRect* Target4Pos READ target4Pos)
    Q_PROPERTY(TPersRect* BasePos READ basePos)
    Q_PROPERTY(int Interval MEMBER interval_)
    Q_PROPERTY(Color SpotBaseColor MEMBER spotBaseColor_)
    Q_PROPERTY(Color SpotHighlightColor MEMBER spotHighlightColor_)
    Q_PROPERTY(Color SpotNormalColor MEMBER spotNormalColor_)
    Q_PROPERTY(QStringList SequenceS MEMBER sequenceS_)
public:
    explicit TQChoiceRTBase(QObject* owner = nullptr);

    TPersRect* target1Pos() const { return targets_[0]; }
    TPersRect* target2Pos() const { return targets_[1]; }
    TPersRect* target3Pos() const { return targets_[2]; }
    TPersRect* target4Pos() const { return targets_[3]; }
    TPersRect* basePos() const { return basePos_; }

    // Every trial line needs at least its target: an empty line is an authoring error.
    std::optional<PropertyProblem> checkProperty(const QString& name) const override;

    // The target a trial line names: its first character as a digit (anything but 1..4
    // lights nothing).
    static int TargetOf(const QString& line);
    // The fore-period a trial line gives: what follows the target and the white space, as a
    // whole number and nothing else; anything else (a trailing tab included) gives 2000 ms.
    static int ForePeriodOf(const QString& line);

protected:
    // The four targets in their unlit colour, none taking touches.
    void ShowTargets();
    // The base with its press and release handlers (either may be none), without its ring.
    void ShowBase(Handler onPress, Handler onRelease);
    PercentRect TargetRect(int k) const { return targets_[qBound(1, k, 4) - 1]->rect(); }
    static QPoint Centre(const PercentRect& r) { return QPoint(r.Left + (r.Right - r.Left) / 2, r.Top + (r.Bottom - r.Top) / 2); }

    QStringList sequenceS_;
    Color spotBaseColor_ = colors::Black;
    Color spotHighlightColor_ = colors::Black;
    Color spotNormalColor_ = colors::Black;

private:
    TPersRect* targets_[4];
    TPersRect* basePos_;
    int interval_ = 2000;
};
