// The station's settings as an operator writes them into station.ini: what the station
// refuses at start (naming the setting), the questionnaire's address from the settings, and
// the shipped placeholder address, which the operator hears about at start and at the
// questionnaire while the subject is told nothing.

#include "headlessprogram.h"

namespace {

// Each test writes station.ini into the fixture's work folder and then runs a one-step web battery
// through run(), judging the run by the exit code, standard error and log that RunResult carries
// back.
class StationSettingsRun : public HeadlessProgram {
protected:
    // Truncate makes each call replace the whole file, so in a loop over cases no setting from an
    // earlier case survives into the next run.
    void writeSettings(const QString& text) {
        QFile f(work.filePath(QStringLiteral("station.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // A battery whose first step opens `url` (none: the step keeps no address of its own)
    // and then waits on a screen with a button.
    QStringList webBattery(const QString& url) {
        // The address is put between quotes in the YAML by arg(), so the first component's sURL is
        // exactly `url`.
        return battery(QStringLiteral("edition: Web\nTag: 1\ncomponents:\n"
                                      "  - name: WelcomeScreen\n    class: TQWebQFrame\n    sURL: \"%1\"\n    NextFrame: After\n"
                                      "  - name: After\n    class: TQInfo\n")
                           .arg(url));
    }
};

// Each case is one whole station.ini; a run that is refused must end with status 2 and name both
// the setting and the ini file's path on standard error.
TEST_F(StationSettingsRun, SettingsTheStationCannotRunWithAreRefusedByName) {
    struct Case {
        const char* ini;
        const char* named;  // empty: the station runs
    };
    // Among these, "JX7" and "J-D" are refused as passwords while "Kestrel Owl" is accepted, and a
    // file: address or a bare word is refused while an https address is accepted.
    const std::vector<Case> cases{
        {"[operator]\npassword=JX7\n", "[operator] password="},
        {"[operator]\npassword=\n", "[operator] password="},
        {"[operator]\npassword=J-D\n", "[operator] password="},
        {"[operator]\npassword=Kestrel Owl\n", ""},
        {"[questionnaire]\naddress=file:///etc/passwd\n", "[questionnaire] address="},
        {"[questionnaire]\naddress=survey\n", "[questionnaire] address="},
        {"[questionnaire]\naddress=https://survey.clinic-a.org/start\n", ""},
    };
    for (const Case& c : cases) {
        writeSettings(QString::fromLatin1(c.ini));
        // The battery's own address here differs from every address in the cases, so a refusal can
        // only come from station.ini; "--run-for 1" keeps each run short.
        const RunResult r = run(webBattery(QStringLiteral("https://survey.clinic-b.org/")) << QStringLiteral("--run-for")
                                                                                         << QStringLiteral("1"));
        const QString named = QString::fromLatin1(c.named);
        if (named.isEmpty()) {
            EXPECT_EQ(r.exitCode, 0) << c.ini << r.errors.toStdString();
            continue;
        }
        EXPECT_EQ(r.exitCode, 2) << c.ini;
        EXPECT_TRUE(r.errors.contains(named)) << c.ini << r.errors.toStdString();
        EXPECT_TRUE(r.errors.contains(work.filePath(QStringLiteral("station.ini")))) << r.errors.toStdString();
        // Checked for every case, not only the first: no message may echo a password value, even
        // one taken from another case's settings.
        EXPECT_FALSE(r.errors.contains(QStringLiteral("JX7"))) << "the password itself is not printed";
    }
}

// The address under [questionnaire] replaces the step's own sURL, so the log names the clinic-a
// address and no placeholder warning appears.
TEST_F(StationSettingsRun, TheQuestionnaireOpensAtTheStationsAddressAndTheLogNamesIt) {
    writeSettings(QStringLiteral("[questionnaire]\naddress=https://survey.clinic-a.org/start\n"));
    const RunResult r = run(webBattery(QStringLiteral("https://questionnaire.tessivolta.example/start"))
                            << QStringLiteral("--run-for") << QStringLiteral("1"));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QStringList web = r.log.filter(QStringLiteral("web address"));
    ASSERT_EQ(web.size(), 1) << r.log.join(QLatin1Char('\n')).toStdString();
    // Log lines carry a tab-separated prefix before the message, which is why the expected text
    // begins with a tab.
    EXPECT_TRUE(web[0].endsWith(QStringLiteral("\tOpening the web address \"https://survey.clinic-a.org/start\"."))) << web[0].toStdString();
    EXPECT_FALSE(r.errors.contains(QStringLiteral("placeholder"))) << r.errors.toStdString();
}

// With no station.ini written here, the step's placeholder address stands: the operator is warned
// on standard error at start, and the log shows the attempt followed by the refusal.
TEST_F(StationSettingsRun, ThePlaceholderAddressIsTheOperatorsToKnowAtStartAndAtTheQuestionnaire) {
    const RunResult r = run(webBattery(QStringLiteral("https://questionnaire.tessivolta.example/start"))
                            << QStringLiteral("--run-for") << QStringLiteral("1"));
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(QStringLiteral("The questionnaire's address is still the placeholder "
                                                 "https://questionnaire.tessivolta.example/start: set [questionnaire] address=")))
        << r.errors.toStdString();
    const QStringList web = r.log.filter(QStringLiteral("web address"));
    // Two lines: first the attempt to open the address, then the note that it could not be opened.
    ASSERT_EQ(web.size(), 2) << r.log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(web[0].endsWith(QStringLiteral("Opening the web address \"https://questionnaire.tessivolta.example/start\".")));
    EXPECT_TRUE(web[1].endsWith(QStringLiteral("could not be opened: it is the shipped placeholder; set [questionnaire] "
                                               "address= in station.ini.")))
        << web[1].toStdString();
}

}  // namespace
