/*
 * Runs the scored test: NextSequence presents each listed sequence, AfterPresentation opens the
 * keypad and a response timer, KeyPressed appends digits and rearms the timer, and EndTrial scores
 * the answer once the timer runs out. The locked_ flag keeps keys and a late timer from counting
 * outside the answer window. Results are written both when the list ends and when ScoreTrial stops
 * the test.
 */
#include "vds.h"

#include "engine/results.h"

#include <algorithm>

void TQVDS::DoRun() {
    TQFrame::DoRun();
    trialIndex_ = 0;
    longestCorrect_ = numberCorrect_ = longestFailLength_ = failCount_ = trialsAttempted_ = 0;
    NextSequence();
}

void TQVDS::NextSequence() {
    response_.clear();
    if (trialIndex_ >= sequences_.size()) {
        WriteResults();
        Finish();
        return;
    }
    host()->HideButtons();
    // The sequence that ends the test is counted too, since it is counted when presented.
    ++trialsAttempted_;
    PresentSequence(sequences_[trialIndex_], [this] { AfterPresentation(); });
}

void TQVDS::AfterPresentation() {
    host()->ClearScreen();
    locked_ = false;
    ShowKeypad();
    // With no key pressed, the trial ends after TimeOut ms with an empty and so wrong answer.
    responseTimer_.start(host()->scheduler(), timeOut_, [this] { EndTrial(); });
}

void TQVDS::KeyPressed(int digit) {
    if (locked_) return;
    // The answer closes only after a pause: each key restarts the wait.
    responseTimer_.start(host()->scheduler(), timeOut_, [this] { EndTrial(); });
    response_ += QChar('0' + digit);
}

void TQVDS::EndTrial() {
    responseTimer_.kill();
    if (locked_) return;
    locked_ = true;
    QString target = sequences_[trialIndex_];
    // With Reversed, the sequence "482" expects the answer "284".
    if (reversed()) std::reverse(target.begin(), target.end());
    const bool stop = ScoreTrial(response_ == target);
    if (stop) {
        WriteResults();
        Finish();
        return;
    }
    ++trialIndex_;
    NextSequence();
}

bool TQVDS::ScoreTrial(bool correct) {
    TallyTrial(host(), correct);
    const int length = sequences_[trialIndex_].size();
    if (correct) {
        ++numberCorrect_;
        longestCorrect_ = std::max(longestCorrect_, length);
        return false;
    }
    // Failures count toward the stop from the longest length that has failed so far.
    if (length > longestFailLength_) {
        failCount_ = 0;
        longestFailLength_ = length;
    }
    ++failCount_;
    return failCount_ >= 2;
}

void TQVDS::WriteResults() {
    host()->WriteResult(QStringLiteral("TrialsAttempted"), QString::number(trialsAttempted_));
    host()->WriteResult(QStringLiteral("NumberCorrect"), QString::number(numberCorrect_));
    host()->WriteResult(QStringLiteral("LongestCorrect"), QString::number(longestCorrect_));
}

void TQVDS::Stop() {
    responseTimer_.kill();
    locked_ = true;
    TQVDSbase::Stop();
}
