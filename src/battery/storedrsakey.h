#pragma once
// The results-key component a stored battery may carry (`RSA1`, class TRSA, in
// TControlFormStal). The battery keeps its key and symmetric-key sizes, and they load like any
// other properties; the station encrypts with the key its settings name, so this component
// only holds what the battery says about it and does nothing at run time.

#include <QObject>

class StoredRsaKey : public QObject {
    Q_OBJECT
public:
    enum TKeyBits { kb0512, kb1024, kb2048, kb4096 };
    Q_ENUM(TKeyBits)
    enum TSymKeyLength { sk64, sk128, sk192, sk256 };
    Q_ENUM(TSymKeyLength)
private:
    Q_PROPERTY(TKeyBits KeyBits MEMBER keyBits_)
    Q_PROPERTY(TSymKeyLength SymKeyLength MEMBER symKeyLength_)
public:
    explicit StoredRsaKey(QObject* owner = nullptr) : QObject(owner) {}

    TKeyBits keyBits() const { return keyBits_; }
    TSymKeyLength symKeyLength() const { return symKeyLength_; }

private:
    TKeyBits keyBits_ = kb1024;
    TSymKeyLength symKeyLength_ = sk128;
};
