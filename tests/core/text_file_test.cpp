/*
 * Checks how text files are decoded, read within a size limit and replaced safely. Bytes become
 * Text with plain line feeds, by the mark at the front or, without one, as UTF-8 if valid and
 * otherwise as cp1252. Writing goes the other way with CR LF and puts the new content in place by
 * a rename, so a failed save leaves the old file whole. The file tests work in a temporary folder
 * of their own, while the decoding tests need no disk.
 */
#include "core/text_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace tav;

namespace {

class TextFileTest : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/tav_textfile_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        // The switch is global and an ASSERT can leave a test early, so it is turned off here too,
        // or later saves would fail.
        SetAtomicRenameFailsForTests(false);
        std::string cmd = "rm -rf '" + dir + "'";
        (void)std::system(cmd.c_str());
    }
    std::string Path(const char *name) const { return dir + "/" + name; }
    void WriteBytes(const std::string &path, const std::string &bytes) const {
        // Binary mode keeps the bytes as given, and the unnamed stream closes the file before the
        // next statement reads it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string ReadBytes(const std::string &path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Counts the entries, hidden ones included (-A), so a temporary file whose name starts with a
    // dot would show up. Output that can't be read gives -1, which matches no expected count.
    int FilesInDir() const {
        std::string cmd = "ls -A '" + dir + "' | wc -l";
        FILE *p = popen(cmd.c_str(), "r");
        int n = 0;
        if (p) {
            if (fscanf(p, "%d", &n) != 1)
                n = -1;
            pclose(p);
        }
        return n;
    }
};

} // namespace

TEST(TextFileDecode, MarksEncodingsAndLineEnds) {
    struct Case {
        const char *what;
        std::string bytes;
        Text expected;
    };
    // Texts with zero bytes are built with an explicit length, or they would end at the first
    // zero. Some literals are split because letters such as "caf" would otherwise be read as part
    // of the hex escape. The UTF-32LE mark starts with the same two bytes as the UTF-16LE one, so
    // the longer mark has to be tried first.
    const Case cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF" "caf\xC3\xA9\r\nx", u"caf\u00e9\nx"},
        {"UTF-16LE mark", std::string("\xFF\xFE" "A\0\xAC\x20\r\0\n\0B\0", 12), u"A\u20ac\nB"},
        {"UTF-16LE odd last byte", std::string("\xFF\xFE" "A\0B", 5), u"A\uFFFD"},
        {"UTF-32LE mark skipped", std::string("\xFF\xFE\0\0" "ab", 6), u"ab"},
        {"UTF-16BE mark skipped", "\xFE\xFF" "ab", u"ab"},
        {"UTF-32BE mark skipped", std::string("\0\0\xFE\xFF" "ab", 6), u"ab"},
        {"valid UTF-8, no mark", "\xE2\x82\xAC 5", u"\u20ac 5"},
        {"cp1252, no mark", "\x80 5 caf\xE9", u"\u20ac 5 caf\u00e9"},
        {"cp1252 undefined bytes", "\x81\x8D\x8F\x90\x9D\x9F", u"\u0081\u008D\u008F\u0090\u009D\u0178"},
        {"lone CR and CR LF", "a\rb\r\nc\n\rd", u"a\nb\nc\n\nd"},
        {"CR CR LF", "a\r\r\nb", u"a\n\nb"},
        {"empty", "", u""},
        {"mark only", "\xEF\xBB\xBF", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeTextFileBytes(c.bytes), c.expected) << c.what;
}

TEST(TextFileDecode, Cp1252EncoderRoundTripsEveryByte) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    // Includes the five bytes that cp1252 leaves undefined: they decode to the code of the same
    // number, so nothing is lost on the way back.
    EXPECT_EQ(EncodeCp1252(DecodeCp1252(all)), all);
    // The euro and trade mark signs have cp1252 bytes; characters without one become a question
    // mark.
    EXPECT_EQ(EncodeCp1252(u"\u20ac\u2122x\u4e2d\u0100"), "\x80\x99x??");
}

TEST(TextFileDecode, Latin1IsByteTransparent) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(EncodeLatin1(Latin1ToText(all)), all);
    EXPECT_EQ(EncodeLatin1(u"a\u20acb\u00ff"), "a?b\xFF");
}

TEST_F(TextFileTest, WriteThenReadRoundTrip) {
    std::string p = Path("prog.bas");
    // The emoji takes two UTF-16 units, so this also checks that a pair survives the way through
    // UTF-8.
    Text text = u"Print \"caf\u00e9 \u20ac\"\n' \U0001F600\nEnd\n";
    ASSERT_TRUE(WriteTextFileCrlf(p, text));
    std::string bytes = ReadBytes(p);
    EXPECT_EQ(bytes.substr(0, 6), "Print ");
    EXPECT_NE(bytes.find("\r\nEnd\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("\xEF\xBB\xBF"), std::string::npos); // no mark written
    Text back;
    ASSERT_TRUE(ReadTextFile(p, back, 1000));
    EXPECT_EQ(back, text);
    // The Text path form reaches the same file.
    Text again;
    EXPECT_TRUE(ReadTextFile(Utf8ToText(p), again, 1000));
    EXPECT_EQ(again, text);
}

TEST_F(TextFileTest, ReadReportsMissingFolderAndEmptyPath) {
    Text t = u"old";
    EXPECT_FALSE(ReadTextFile(Path("missing.txt"), t, 1000));
    // A failed read empties the output, so a caller can't take the old text for the file's
    // content.
    EXPECT_TRUE(t.empty());
    EXPECT_FALSE(ReadTextFile(dir, t, 1000));
    EXPECT_FALSE(ReadTextFile(std::string(), t, 1000));
    WriteBytes(Path("empty.txt"), "");
    // An empty file is a success with empty text, so the return value alone separates it from a
    // failure.
    EXPECT_TRUE(ReadTextFile(Path("empty.txt"), t, 1000));
    EXPECT_TRUE(t.empty());
}

TEST_F(TextFileTest, ReadRefusesAFileOverItsLimitBeforeReadingIt) {
    // A sparse 4 GB file: read, it would take 4 GB of memory.
    const std::string big = Path("big.txt");
    WriteBytes(big, "x");
    // truncate extends the file with a hole, so it has the size without using the disk space.
    ASSERT_EQ(::truncate(big.c_str(), off_t(4) << 30), 0);
    std::string bytes = "old";
    bool tooLarge = false;
    EXPECT_FALSE(ReadWholeFile(big, bytes, 1 << 20, &tooLarge));
    EXPECT_TRUE(tooLarge);
    EXPECT_TRUE(bytes.empty());
    // At the limit the file is read; one byte over it is not; a missing file is no
    // "too large".
    WriteBytes(Path("five.txt"), "12345");
    EXPECT_TRUE(ReadWholeFile(Path("five.txt"), bytes, 5, &tooLarge));
    // The flag was true from the read before, so each call must set it afresh; the missing file
    // below checks the same.
    EXPECT_FALSE(tooLarge);
    EXPECT_EQ(bytes, "12345");
    Text text;
    EXPECT_FALSE(ReadTextFile(Path("five.txt"), text, 4, &tooLarge));
    EXPECT_TRUE(tooLarge);
    EXPECT_FALSE(ReadTextFile(Path("missing.txt"), text, 4, &tooLarge));
    EXPECT_FALSE(tooLarge);
}

TEST_F(TextFileTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    std::string p = Path("keep.txt");
    WriteBytes(p, "old\r\n");
    SetAtomicRenameFailsForTests(true);
    // The rename is the step that fails, after the new content has been written elsewhere. The old
    // bytes must remain, and a count of 1 shows that the temporary file was removed.
    EXPECT_FALSE(WriteTextFileCrlf(p, u"new\n"));
    SetAtomicRenameFailsForTests(false);
    EXPECT_EQ(ReadBytes(p), "old\r\n");
    EXPECT_EQ(FilesInDir(), 1);
    // A folder that does not exist, and a path that is a folder, fail cleanly.
    EXPECT_FALSE(WriteTextFileCrlf(Path("no/such/file.txt"), u"x"));
    EXPECT_FALSE(WriteTextFileCrlf(dir, u"x"));
    EXPECT_TRUE(WriteTextFileCrlf(p, u"new\n"));
    EXPECT_EQ(ReadBytes(p), "new\r\n");
    EXPECT_EQ(FilesInDir(), 1);
}

TEST_F(TextFileTest, ReplacedFileKeepsItsPermission) {
    std::string p = Path("mode.txt");
    WriteBytes(p, "x");
    chmod(p.c_str(), 0640);
    // Replacing by rename puts a new file in place, so the old mode of 0640 has to be carried
    // over. The call below asks for 0600 outright, and that must win over the existing mode.
    ASSERT_TRUE(WriteTextFileCrlf(p, u"y"));
    struct stat st {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_TRUE(WriteFileAtomically(p, "z", 0600, true));
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TextFileTest, WritingThroughALinkReplacesTheFileItNames) {
    std::string target = Path("real.txt");
    std::string link = Path("link.txt");
    WriteBytes(target, "old");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_TRUE(WriteTextFileCrlf(link, u"new"));
    struct stat st {};
    // lstat looks at the link itself where stat would follow it. A rename onto the link's own path
    // would have put a plain file there and left the target old.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(target), "new");
}
