// Session packages: which files go in and under what names, the record layout, MP3s that
// decode to the recording, and a package written whole or not at all.

#include "support/files.h"
#include "results/package.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <vector>

namespace {

// A 440 Hz tone of `ms` milliseconds, 16-bit, `channels` channels.
void writeTone(const QString& path, int ms, int channels, int rate = 22050) {
    // The info struct is zeroed first because libsndfile reads every field of it when opening for
    // writing.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    // Frames are rate * ms / 1000, truncated: 1000 ms at 22050 Hz gives 22050, 500 ms at 44100 Hz
    // also 22050.
    const int frames = rate * ms / 1000;
    std::vector<short> pcm(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) pcm[size_t(i * channels + c)] = short(8000 * std::sin(2 * M_PI * 440 * i / rate));
    sf_writef_short(f, pcm.data(), frames);
    sf_close(f);
}

// Zero channels and zero seconds mean libsndfile could not open the MP3.
struct Decoded {
    int channels = 0;
    double seconds = 0;
};
// Writes the MP3 to a scratch path and reads only libsndfile's header information, not the
// samples.
Decoded decodeMp3(const QByteArray& mp3, const QString& scratch) {
    writeFile(scratch, mp3);
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(scratch).constData(), SFM_READ, &info);
    if (!f) return {};
    sf_close(f);
    // For example, 22050 frames at 22050 Hz give 1.0 s.
    return {info.channels, double(info.frames) / info.samplerate};
}

// data_ is the session folder that packages are built from; out_ holds the packages, so checks can
// tell which files were made where.
class PackageTest : public ::testing::Test {
protected:
    QString data(const QString& name) const { return QDir(data_.path()).filePath(name); }
    QString out(const QString& name) const { return QDir(out_.path()).filePath(name); }
    void writeTextFiles() {
        // 16 header bytes plus 200 make 216, the data length checked in the layout test.
        writeFile(data("results.pmtxt"), QByteArray("ZMK ENCODED 02\r\n") + QByteArray(200, '\x01'));
        writeFile(data("debrief.txt"), "SavedAs\t\"x.pmb\"\n");
        writeFile(data("testlog.txt"), QByteArray("ZMK ENCODED 02\r\n") + QByteArray(3, '\0'));
    }
    // An empty vector on failure turns a failed write or read into a failed size check instead of
    // a call to value() on an error.
    std::vector<package::Record> packAndRead(const QString& path) {
        const ErrorOr<void> written = package::write(data_.path(), path);
        EXPECT_TRUE(written.ok()) << written.error().toStdString();
        auto records = package::read(path);
        EXPECT_TRUE(records.ok()) << records.error().toStdString();
        return records.ok() ? records.value() : std::vector<package::Record>{};
    }

    QTemporaryDir data_, out_;
};

}  // namespace

TEST(PackageList, SixtyTwoNamesTextFilesFirstAndRecordingsPackedAsMp3) {
    const QStringList& list = package::transmissionList();
    ASSERT_EQ(list.size(), 62);
    EXPECT_EQ(list.mid(0, 4), (QStringList{"results.pmtxt", "debrief.txt", "testlog.txt", "rec1.wav"}));
    EXPECT_EQ(list.mid(10, 3), (QStringList{"RecA.wav", "RecAnm.wav", "RecBAND.wav"}));
    EXPECT_EQ(list.last(), "RecTEETH.wav");
    // recordName turns .wav into .mp3 and leaves other names as they are.
    EXPECT_EQ(package::recordName("rec1.wav"), "rec1.mp3");
    EXPECT_EQ(package::recordName("RecTEETH.wav"), "RecTEETH.mp3");
    EXPECT_EQ(package::recordName("debrief.txt"), "debrief.txt");
}

TEST_F(PackageTest, HoldsTheTextFilesAndTheRecordingsThatExistInListOrder) {
    writeTextFiles();
    writeTone(data("rec1.wav"), 1000, 1);
    writeTone(data("RecA.wav"), 500, 2, 44100);  // a stereo recording is mixed down
    // rec2.wav and every other recording are missing.
    const std::vector<package::Record> records = packAndRead(out("S7-2.pmb"));
    ASSERT_EQ(records.size(), 5u);
    QStringList names;
    for (const auto& r : records) names << r.name;
    EXPECT_EQ(names, (QStringList{"results.pmtxt", "debrief.txt", "testlog.txt", "rec1.mp3", "RecA.mp3"}));
    // Text files are stored byte for byte.
    EXPECT_EQ(records[0].data, readFile(data("results.pmtxt")));
    EXPECT_EQ(records[2].data, readFile(data("testlog.txt")));
    // The package holds the only copies in MP3: none is left beside the recordings.
    EXPECT_EQ(QDir(data_.path()).entryList({"*.mp3"}), QStringList());
    EXPECT_TRUE(QFile::exists(data("rec1.wav")));

    const Decoded rec1 = decodeMp3(records[3].data, out("rec1.mp3"));
    EXPECT_EQ(rec1.channels, 1);
    EXPECT_NEAR(rec1.seconds, 1.0, 0.1);  // the encoder adds a few tens of milliseconds
    const Decoded recA = decodeMp3(records[4].data, out("RecA.mp3"));
    EXPECT_EQ(recA.channels, 1);
    EXPECT_NEAR(recA.seconds, 0.5, 0.1);
    // 64 kbit/s: eight kilobytes a second.
    EXPECT_NEAR(double(records[3].data.size()), 8000.0, 800.0);
}

// Each record is a 4-byte little-endian name length, the name, a 4-byte little-endian data length,
// then the data.
TEST_F(PackageTest, RecordLayoutIsLengthNameLengthDataWithoutTerminator) {
    writeTextFiles();
    writeTone(data("rec1.wav"), 200, 1);
    ASSERT_TRUE(package::write(data_.path(), out("p.pmb")).ok());
    const QByteArray p = readFile(out("p.pmb"));
    // The first record: 13, "results.pmtxt", 216, the data.
    EXPECT_EQ(qFromLittleEndian<quint32>(p.constData()), 13u);
    EXPECT_EQ(p.mid(4, 13), "results.pmtxt");
    EXPECT_EQ(qFromLittleEndian<quint32>(p.constData() + 17), 216u);
    // rec1.mp3 is the last record: its name length is 8 and its data ends the file.
    const auto records = package::read(out("p.pmb"));
    ASSERT_TRUE(records.ok() && !records.value().empty());
    const QByteArray mp3 = records.value().back().data;
    ASSERT_FALSE(mp3.isEmpty());
    // Counting back from the end of the file: the MP3 data, its 4 length bytes, the 8-byte name,
    // then the name's 4 length bytes.
    const qint64 at = p.size() - mp3.size() - 4 - 8 - 4;
    EXPECT_EQ(qFromLittleEndian<quint32>(p.constData() + at), 8u);
    EXPECT_EQ(p.mid(at + 4, 8), "rec1.mp3");
    EXPECT_EQ(qFromLittleEndian<quint32>(p.constData() + at + 12), quint32(mp3.size()));
    EXPECT_EQ(p.right(mp3.size()), mp3);
}

// A missing text file fails the whole write: the earlier package is kept, and neither an MP3 nor a
// temporary file is left behind.
TEST_F(PackageTest, AMissingTextFileFailsAndLeavesAnEarlierPackageAsItWas) {
    writeTextFiles();
    QFile::remove(data("debrief.txt"));
    writeTone(data("rec1.wav"), 200, 1);
    writeFile(out("S7-2.pmb"), "an earlier package");
    const ErrorOr<void> written = package::write(data_.path(), out("S7-2.pmb"));
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(written.error().contains("debrief.txt")) << written.error().toStdString();
    EXPECT_EQ(readFile(out("S7-2.pmb")), "an earlier package");
    EXPECT_FALSE(QFile::exists(data("rec1.mp3"))) << "the MP3 made for it is not left behind";
    EXPECT_EQ(QDir(out_.path()).entryList(QDir::Files), QStringList{"S7-2.pmb"});  // no temporary left
}

// A path under a regular file, an existing folder and an empty path are all refused; a path whose
// folders do not exist yet is accepted, but checkCreatable creates nothing.
TEST_F(PackageTest, APackageThatCannotBeCreatedFailsWithoutEncoding) {
    writeTextFiles();
    writeFile(out("afile"), "x");
    EXPECT_FALSE(package::checkCreatable(out("afile/p.pmb")).ok());
    EXPECT_FALSE(package::write(data_.path(), out("afile/p.pmb")).ok());
    EXPECT_FALSE(package::checkCreatable(out_.path()).ok()) << "a folder is no package";
    EXPECT_FALSE(package::checkCreatable(QString()).ok());
    EXPECT_TRUE(package::checkCreatable(out("new/folder/p.pmb")).ok());
    EXPECT_FALSE(QFile::exists(out("new/folder/p.pmb")));
}

// An unreadable recording is dropped without failing the write, so the three text records remain.
TEST_F(PackageTest, ARecordingTheEncoderCannotReadIsLeftOut) {
    writeTextFiles();
    writeFile(data("rec3.wav"), "not a wave file");
    const std::vector<package::Record> records = packAndRead(out("p.pmb"));
    EXPECT_EQ(records.size(), 3u);
}

TEST_F(PackageTest, TheControlComputersPackageIsResultsPmbInTheDataFolder) {
    writeTextFiles();
    const ErrorOr<QString> made = package::makeSessionPackage(data_.path());
    ASSERT_TRUE(made.ok()) << made.error().toStdString();
    EXPECT_EQ(made.value(), data("results.pmb"));
    // There are no recordings, so only the three text files are packed.
    EXPECT_EQ(package::read(made.value()).value().size(), 3u);
    QFile::remove(data("testlog.txt"));
    const ErrorOr<QString> failed = package::makeSessionPackage(data_.path());
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().contains("testlog.txt"));
}

TEST_F(PackageTest, ReadingACutOrDamagedPackageFails) {
    writeTextFiles();
    ASSERT_TRUE(package::write(data_.path(), out("p.pmb")).ok());
    const QByteArray whole = readFile(out("p.pmb"));
    // Cuts fall inside the first name length (1), the name (6), the data length (20) and the last
    // record's data (one byte short).
    for (const qsizetype cut : {qsizetype(1), qsizetype(6), qsizetype(20), whole.size() - 1}) {
        writeFile(out("cut.pmb"), whole.left(cut));
        EXPECT_FALSE(package::read(out("cut.pmb")).ok()) << "cut at " << cut;
    }
    QByteArray huge = whole;
    // Sets the first name length far beyond the file size; read must fail rather than read past
    // the end.
    qToLittleEndian<quint32>(0xFFFFFFF0u, huge.data());
    writeFile(out("huge.pmb"), huge);
    EXPECT_FALSE(package::read(out("huge.pmb")).ok());
}

TEST_F(PackageTest, AnMp3LastsAsLongAsItsRecordingToWithinOneFrame) {
    writeTextFiles();
    // 1.071 s is no whole number of MP3 frames (26 ms at both rates): the encoder's last,
    // partial frame and its padding both show in the length.
    for (int rate : {22050, 44100}) {
        SCOPED_TRACE(rate);
        // 1071 ms gives 23615 frames at 22050 Hz and 47231 at 44100 Hz.
        writeTone(data("rec1.wav"), 1071, 1, rate);
        const std::vector<package::Record> records = packAndRead(out("S7-1.pmb"));
        // Each pass overwrites rec1.wav and S7-1.pmb, so there are always three text records plus
        // rec1.
        ASSERT_EQ(records.size(), 4u);
        const Decoded rec1 = decodeMp3(records[3].data, out("rec1.mp3"));
        // The tolerance of 0.026 s is one MP3 frame.
        EXPECT_NEAR(rec1.seconds, 1.071, 0.026);
    }
}
