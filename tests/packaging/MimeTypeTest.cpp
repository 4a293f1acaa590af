// The MIME type of RAW field books, as a desktop with the installed
// definition sees files: by the "JB," the book starts with, and by the
// ".raw" name when nothing else tells.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const char* const kType = "text/x-satrove-raw";

class RawMimeTypeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The definition installed into a data folder of its own, put first.
        gData = new QTemporaryDir;
        ASSERT_TRUE(gData->isValid());
        const QString packages = gData->filePath("mime/packages");
        ASSERT_TRUE(QDir().mkpath(packages));
        ASSERT_TRUE(QFile::copy(SATROVE_MIME_XML, packages + "/satrove-raw.xml"));
        QProcess update;
        update.start("update-mime-database", {gData->filePath("mime")});
        ASSERT_TRUE(update.waitForFinished(60000));
        ASSERT_EQ(update.exitCode(), 0) << update.readAllStandardError().toStdString();
        qputenv("XDG_DATA_DIRS", (gData->path() + ":/usr/local/share:/usr/share").toUtf8());
    }
    static void TearDownTestSuite() { delete gData; }

    QString File(const QString& name, const QByteArray& content) const {
        const QString path = FFolder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    static QTemporaryDir* gData;
    QTemporaryDir FFolder;
};
QTemporaryDir* RawMimeTypeTest::gData = nullptr;

TEST_F(RawMimeTypeTest, FilesAreTypedByTheirJobRecordAndName) {
    struct Case {
        const char* Name;
        QByteArray Content;
        bool IsFieldBook;
    };
    const Case cases[] = {
        {"pomiar.raw", "JB,NMpomiar,DT07-15-2021,TM08:15:01\r\nMO,AD0,UN2,SF1.00000000,EC0,EO0.0,AU0\r\n", true},
        {"POMIAR.RAW", "JB,NMpomiar\r\n", true},
        // A name of another known type is taken at its word, as desktops do.
        {"pomiar.txt", "JB,NMpomiar,DT07-15-2021,TM08:15:01\r\n", false},
        {"bez_nazwy", "JB,NMpomiar,DT07-15-2021,TM08:15:01\r\n", true},
        {"punkty.txt", "101 5790715.062 7500000.004 112.353 sl\r\n", false},
    };
    const QMimeDatabase database;
    for (const Case& c : cases) {
        const QMimeType type = database.mimeTypeForFile(File(c.Name, c.Content));
        EXPECT_EQ(type.name() == kType, c.IsFieldBook) << c.Name << ": " << type.name().toStdString();
    }
}

TEST_F(RawMimeTypeTest, IsPlainTextNamedRaw) {
    const QMimeType type = QMimeDatabase().mimeTypeForName(kType);
    ASSERT_TRUE(type.isValid());
    EXPECT_TRUE(type.inherits("text/plain"));
    EXPECT_TRUE(type.globPatterns().contains("*.raw"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
