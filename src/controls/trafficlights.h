#pragma once
// TTrafficLights is the three-lamp signal of the reaction tests: a black body, three times as
// tall as wide, with a red, an amber and a green lamp; only the lamp named by Light is lit,
// the others show silver.

#include "paintedcontrol.h"

class TTrafficLights : public PaintedControl {
    Q_OBJECT
public:
    enum TrafficLightsColors { tlNone, tlRed, tlAmber, tlGreen };
    Q_ENUM(TrafficLightsColors)

private:
    Q_PROPERTY(TrafficLightsColors Light READ light WRITE setLight)

public:
    explicit TTrafficLights(QObject* owner = nullptr) : PaintedControl(owner) {}

    TrafficLightsColors light() const { return light_; }
    void setLight(TrafficLightsColors v);

    void paint(QPainter& painter) const override;

private:
    TrafficLightsColors light_ = tlNone;
};
