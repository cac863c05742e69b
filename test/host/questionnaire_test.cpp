// The web step that opens the questionnaire: the session log names the address each time,
// and when the page cannot be opened the log says why and the operator is told, while the
// battery goes on at once either way.

#include "engine/infoscreens.h"
#include "support/hostfixture.h"

namespace {

class Questionnaire : public HostTest {};

TEST_F(Questionnaire, AnAddressThatCannotBeOpenedIsTheOperatorsToKnow) {
    struct Case {
        const char* url;
        std::optional<QString> platformFails;
        QString why;  // empty: it opened
    };
    const std::vector<Case> cases{
        {"https://survey.clinic-a.org/q", std::nullopt, {}},
        {"https://survey.clinic-a.org/q", QStringLiteral("the server did not answer"), QStringLiteral("the server did not answer")},
        {"mailto:someone@clinic-a.org", std::nullopt, QStringLiteral("\"mailto:someone@clinic-a.org\" is not a web address (http:// or https:// and a host name)")},
        {"https://forms.clinic.example/x", std::nullopt,
         QStringLiteral("it is the shipped placeholder; set [questionnaire] address= in station.ini")},
    };
    form();
    auto* web = add<TQWebQFrame>(QStringLiteral("Questionnaire"));
    auto* after = add<TQInfo>(QStringLiteral("After"));
    web->setNextFrame(after);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        platform().requests.clear();
        platform().openFails = c.platformFails;
        web->setUrl(QString::fromLatin1(c.url));
        const qsizetype shownBefore = dialogs().shown().size();
        takeLog();
        start(web);
        const QString url = QString::fromLatin1(c.url);
        QStringList expected{QStringLiteral("Opening the web address \"%1\".").arg(url)};
        if (!c.why.isEmpty()) expected << QStringLiteral("The web address \"%1\" could not be opened: %2.").arg(url, c.why);
        EXPECT_EQ(takeLog().filter(QStringLiteral("web address")), expected);
        EXPECT_EQ(dialogs().shown().mid(shownBefore),
                  c.why.isEmpty() ? QStringList()
                                  : QStringList{QStringLiteral("notice: The questionnaire could not be opened: %1.\nThe "
                                                               "session goes on without it.")
                                                    .arg(c.why)});
        // Only an address that is a web page reaches the platform.
        EXPECT_EQ(platform().requests.size(), c.platformFails || c.why.isEmpty() ? 1 : 0);
        EXPECT_EQ(currentStep(), QStringLiteral("After"));
    }
}

}  // namespace
