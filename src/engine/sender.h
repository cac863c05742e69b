#pragma once
// The sender a window control passes to a step's handler: steps that share one handler among
// several controls (answer buttons, spots) tell them apart by the sender's Tag.

#include <QObject>
#include <QVariant>

class ControlSender : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Tag READ tag WRITE setTag)
public:
    explicit ControlSender(const QString& name, int tag = 0, QObject* parent = nullptr)
        : QObject(parent), tag_(tag) {
        setObjectName(name);
    }
    int tag() const { return tag_; }
    void setTag(int v) { tag_ = v; }

private:
    int tag_;
};

// The Tag of a handler's sender, or -1 when it has none.
inline int senderTag(QObject* sender) {
    if (!sender) return -1;
    const QVariant v = sender->property("Tag");
    return v.isValid() ? v.toInt() : -1;
}
