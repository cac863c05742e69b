#pragma once
// What the report's tests share: a study folder, the station program run headless into it,
// the tool's report and decode, and the CSV files read back by the rules of RFC 4180.

#include "results/demokey.h"
#include "results/demokeys.h"
#include "results/encodedfile.h"
#include "support/programrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace studyreport {

inline const QString kProgram = kStationProgram;
inline const QString kTool = kToolProgram;
inline const QString kSupervised = QStringLiteral(TESSIVOLTA_SOURCE_DIR "/test/app/data/supervised");

// A CSV file read by the rules of RFC 4180 (quoted fields may hold commas, quotes and
// line breaks; records end with CR LF).
inline std::vector<QStringList> readCsv(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString text = QString::fromUtf8(f.readAll());
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            record << field;
            records.push_back(record);
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    EXPECT_TRUE(record.isEmpty() && field.isEmpty()) << "the last record of " << path.toStdString() << " has no CR LF";
    return records;
}

// Writes an encoded file as the station does, for the demonstration key.
inline void writeEncoded(const QString& path, const QStringList& lines, const QByteArray& publicKey = DemonstrationPublicKeyText) {
    KeyPool pool;
    const ErrorOr<void> written = EncodeStrings(lines, path, publicKey, pool);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
}

class StudyReport : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    // A supervised headless session of the station program; its files stay in `data`.
    void runSession(const QString& data, const QString& battery, const QString& edition, const QString& answers,
                    const QStringList& extra = {}) {
        QDir().mkpath(data);
        QFile input(data + "/../" + QFileInfo(data).fileName() + "-input.txt");
        ASSERT_TRUE(input.open(QIODevice::WriteOnly));
        input.write(answers.toUtf8());
        input.close();
        // The demonstration key, so the report can open the session with the test data's private key.
        QStringList args{"--headless", "--battery", battery, "--data-dir", data, "--input", input.fileName(),
                         "--config", kSupervised + "/station.ini"};
        if (!edition.isEmpty()) args << "--edition" << edition;
        const ProgramOutput ran = runToEnd(kProgram, args + extra);
        ASSERT_EQ(ran.status, 0) << ran.errors.toStdString();
    }
    ProgramOutput report(const QStringList& inputs, const QString& out = QStringLiteral("report")) {
        return runToEnd(kTool, QStringList{"report", "--key", demoPrivateKeyPath(), "--out", path(out)} + inputs);
    }
    QStringList decode(const QString& file, int status = 0) {
        const ProgramOutput ran = runToEnd(kTool, {"decode", file, "--key", demoPrivateKeyPath()});
        EXPECT_EQ(ran.status, status) << ran.errors.toStdString();
        QStringList lines = ran.out.split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
    QTemporaryDir dir_;
};

}  // namespace studyreport
