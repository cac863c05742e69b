#pragma once
// Whether a step's answer controls take an answer now. A step opens the gate when it is
// ready for an answer and the gate closes the moment one answer is taken, so a second or
// late tap (during feedback, after the step has finished or been stopped) is ignored: it
// can never write a result under the next item's number, tally twice or finish twice.

class AnswerGate {
public:
    void open() { open_ = true; }
    void close() { open_ = false; }
    bool isOpen() const { return open_; }
    // Takes the one answer the open gate allows: true once, after which the gate is closed.
    bool take() {
        if (!open_) return false;
        open_ = false;
        return true;
    }

private:
    bool open_ = false;
};
