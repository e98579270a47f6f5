/*
 * Checks WindowsPath as pure text handling: no file is created or looked up, so the paths need not
 * exist. Most tests run a table of inputs through one operation and compare the resulting text,
 * and where an operation reports a change, that result as well. Equality of paths ignores case, so
 * the tables compare getText() and not the path objects in order to pin the exact spelling.
 */
#include "kvr/StringConverter.h"
#include "kvr/os/WindowsPath.h"

#include <gtest/gtest.h>

namespace {

using kvr::os::WindowsPath;

// Test output is built from narrow strings, so the UTF-16 texts are converted before they go into
// a failure message.
std::string narrow(const std::u16string& text) { return kvr::StringConverter::toUtf8(text); }

TEST(WindowsPath, SplitAndComposeReproduceEveryText)
{
    struct Case {
        const char16_t* text;
        const char16_t* drive;
        const char16_t* directory;
        const char16_t* name;
        const char16_t* extension;
    };
    // The extension begins at the last dot of the name: file.tar.gz gives "file.tar" and ".gz",
    // and .profile is all extension with an empty name. The dot in \dir.d\file belongs to the
    // directory and does not count. Only a single letter before the colon makes a drive, so ab:cd
    // is all name.
    const Case cases[] = {
        {u"C:\\dir\\sub\\file.tar.gz", u"C:", u"\\dir\\sub\\", u"file.tar", u".gz"},
        {u"\\\\server\\share\\x", u"", u"\\\\server\\share\\", u"x", u""},
        {u"C:\\dir\\.profile", u"C:", u"\\dir\\", u"", u".profile"},
        {u"C:name.ext", u"C:", u"", u"name", u".ext"},
        {u"C:\\dir.d\\file", u"C:", u"\\dir.d\\", u"file", u""},
        {u"C:", u"C:", u"", u"", u""},
        {u"", u"", u"", u"", u""},
        {u"C:name", u"C:", u"", u"name", u""},
        {u"ab:cd", u"", u"", u"ab:cd", u""},
        {u"file.txt", u"", u"", u"file", u".txt"},
        {u"C:\\a\\", u"C:", u"\\a\\", u"", u""},
        {u"x\\a:b.c", u"", u"", u"x\\a:b", u".c"},
        {u".x", u"", u"", u"", u".x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &cases[0]));
        const WindowsPath path(c.text);
        const auto parts = path.split();
        EXPECT_EQ(parts->drive, c.drive) << narrow(c.text);
        EXPECT_EQ(parts->directory, c.directory) << narrow(c.text);
        EXPECT_EQ(parts->name, c.name) << narrow(c.text);
        EXPECT_EQ(parts->extension, c.extension) << narrow(c.text);
        WindowsPath composed;
        // compose has to give back the input character by character, so split may not drop or add
        // a separator, not even for unusual texts.
        composed.compose(*parts);
        EXPECT_EQ(composed.getText(), c.text);
    }
}

TEST(WindowsPath, NormalizeRemovesDotsAndNamePairsFromTheDirectory)
{
    struct Case {
        const char16_t* text;
        bool changed;
        const char16_t* result;
    };
    // A name followed by ".." cancels out: in a\..\..\x the first pair goes and "..\x" remains.
    // Leading ".." have nothing to cancel, so ..\..\x stays and reports false. In C:\a\\..\x the
    // ".." takes away the empty name between the two separators, and a is kept.
    const Case cases[] = {
        {u"C:\\a\\.\\b\\..\\c.txt", true, u"C:\\a\\c.txt"},
        {u"..\\..\\x", false, u"..\\..\\x"},
        {u"a\\..\\..\\x", true, u"..\\x"},
        {u"C:\\a\\\\..\\x", true, u"C:\\a\\x"},
        {u"C:\\a\\", false, u"C:\\a\\"},
        {u"", false, u""},
        {u".\\x", true, u"x"},
        {u"C:\\a\\b\\..\\..\\c", true, u"C:\\c"},
    };
    for (const auto& c : cases) {
        WindowsPath path(c.text);
        EXPECT_EQ(path.normalize(), c.changed) << narrow(c.text);
        EXPECT_EQ(path.getText(), c.result) << narrow(c.text);
    }
}

TEST(WindowsPath, MakeRelativeAgainstAnAbsoluteBase)
{
    struct Case {
        const char16_t* path;
        const char16_t* base;
        bool flag;
        bool changed;
        const char16_t* result;
    };
    // Each base component beyond the common part becomes one "..": from C:\a\c to C:\a\b\file.txt
    // that is one for c, giving ..\b\file.txt. Equal paths give an empty text. The flag matters
    // when only the drive is shared: C:\x\y against C:\z stays as it is with false and becomes
    // ..\x\y with true. If either side is relative, nothing changes.
    const Case cases[] = {
        {u"C:\\a\\b\\file.txt", u"C:\\a\\c", false, true, u"..\\b\\file.txt"},
        {u"C:\\a\\b\\file.txt", u"C:\\a\\c\\", false, true, u"..\\b\\file.txt"},
        {u"C:\\a\\b\\file.txt", u"C:\\A", false, true, u"b\\file.txt"},
        {u"C:\\a\\b", u"C:\\a\\b", false, true, u""},
        {u"D:\\x", u"C:\\x", false, false, u"D:\\x"},
        {u"d:\\x\\y", u"D:\\x", false, true, u"y"},
        {u"C:\\x\\y", u"C:\\z", false, false, u"C:\\x\\y"},
        {u"C:\\x\\y", u"C:\\z", true, true, u"..\\x\\y"},
        {u"a\\b", u"C:\\a", true, false, u"a\\b"},
        {u"C:\\a\\b", u"a", true, false, u"C:\\a\\b"},
    };
    for (const auto& c : cases) {
        WindowsPath path(c.path);
        EXPECT_EQ(path.makeRelative(WindowsPath(c.base), c.flag), c.changed) << narrow(c.path) << " " << narrow(c.base);
        EXPECT_EQ(path.getText(), c.result) << narrow(c.path) << " " << narrow(c.base);
    }
}

TEST(WindowsPath, AppendAndCombine)
{
    struct Case {
        const char16_t* base;
        const char16_t* component;
        const char16_t* result;
    };
    // Exactly one separator ends up between the parts, whichever side brings it. An empty
    // component adds none, but an empty base does get one, so "" and x give \x.
    for (const Case c : {Case{u"C:\\dir\\", u"x", u"C:\\dir\\x"}, Case{u"C:\\dir", u"\\x", u"C:\\dir\\x"},
                         Case{u"", u"x", u"\\x"}, Case{u"C:\\dir", u"", u"C:\\dir"},
                         Case{u"C:\\dir", u"a\\b", u"C:\\dir\\a\\b"}}) {
        WindowsPath path(c.base);
        path.append(c.component);
        EXPECT_EQ(path.getText(), c.result) << narrow(c.base) << " + " << narrow(c.component);
        // The operators + and / have to agree with append, including the cases with an empty side.
        EXPECT_EQ((WindowsPath(c.base) + c.component).getText(), c.result);
        EXPECT_EQ((WindowsPath(c.base) / WindowsPath(c.component)).getText(), c.result);
    }
    // The installer's shortcut file name.
    EXPECT_EQ((WindowsPath(u"C:\\Users\\Desktop") + (std::u16string(u"Vantrel") + u".lnk")).getText(),
              u"C:\\Users\\Desktop\\Vantrel.lnk");

    // Archive entry names use "/".
    const WindowsPath entry(u"dir/sub/file.xml", u"/");
    EXPECT_EQ(entry.getText(), u"dir\\sub\\file.xml");
    // Replacing a separator by itself has to come to an end and leave the text as it was.
    EXPECT_EQ(WindowsPath::convertSeparators(u"a/b", u"/", u"/"), u"a/b");
    EXPECT_EQ(WindowsPath::convertSeparators(u"", u"/", u"\\"), u"");
}

TEST(WindowsPath, DirectoryAndNameOf)
{
    WindowsPath path(u"C:\\a\\b");
    // Each step drops the last component together with its separator: C:\a\b, C:\a, C:, and then
    // the empty path, where a loop that climbs upwards can stop.
    const char16_t* chain[] = {u"C:\\a", u"C:", u""};
    for (const char16_t* expected : chain) {
        SCOPED_TRACE(kvr::StringConverter::toUtf8(expected));
        WindowsPath parent;
        parent.setToDirectoryOf(path);
        EXPECT_EQ(parent.getText(), expected);
        // The parent becomes the next input, so a wrong step also spoils the ones after it.
        path = parent;
    }
    for (const char16_t* text : {u"\\a.txt", u"a.txt"}) {
        SCOPED_TRACE(kvr::StringConverter::toUtf8(text));
        // Starts with a text of its own, so an empty result shows that the old value was replaced
        // and not merely left unset.
        WindowsPath parent(u"x");
        parent.setToDirectoryOf(WindowsPath(text));
        EXPECT_TRUE(parent.isEmpty()) << narrow(text);
    }
    struct Case {
        const char16_t* text;
        const char16_t* name;
    };
    // The name includes its extension, and a closing separator means that there is no name.
    for (const Case c : {Case{u"C:\\a\\", u""}, Case{u"C:\\a\\b.txt", u"b.txt"}, Case{u"plain", u"plain"}}) {
        WindowsPath name;
        name.setToNameOf(WindowsPath(c.text));
        EXPECT_EQ(name.getText(), c.name) << narrow(c.text);
    }
}

TEST(WindowsPath, AbsoluteComparisonAndPrefixes)
{
    struct Case {
        const char16_t* text;
        bool absolute;
    };
    // A drive or a leading separator makes a path absolute. This holds for C:x as well, where no
    // separator follows the colon.
    for (const Case c : {Case{u"C:", true}, Case{u"C:x", true}, Case{u"C:\\x", true}, Case{u"\\x", true},
                         Case{u"x", false}, Case{u"", false}, Case{u"x:", true}}) {
        EXPECT_EQ(WindowsPath(c.text).isAbsolute(), c.absolute) << narrow(c.text);
        EXPECT_EQ(WindowsPath(c.text).isRelative(), !c.absolute) << narrow(c.text);
    }

    EXPECT_EQ(WindowsPath(u"C:\\Dir"), WindowsPath(u"c:\\dir"));
    // Only case is ignored: a closing separator makes a different path, even if both name the same
    // folder.
    EXPECT_NE(WindowsPath(u"C:\\dir\\"), WindowsPath(u"C:\\dir"));
    // Case folding also covers letters outside ASCII, as the next line shows, but an umlaut does
    // not equal its base letter.
    EXPECT_NE(WindowsPath(u"C:\\\u00C4"), WindowsPath(u"C:\\A"));
    EXPECT_EQ(WindowsPath(u"C:\\\u00C4rger"), WindowsPath(u"C:\\\u00E4RGER"));
    // By character code a (0x61) comes after B (0x42), so the negative result is possible only if
    // case is ignored for ordering too.
    EXPECT_LT(WindowsPath(u"a").compare(u"B"), 0);
    EXPECT_GT(WindowsPath(u"b").compare(u"A"), 0);

    // The object is empty in all three calls, so the answer depends on the argument and not on the
    // path's own text.
    EXPECT_TRUE(WindowsPath().endsWithSeparator(u"C:\\"));
    EXPECT_FALSE(WindowsPath().endsWithSeparator(u"C:\\a"));
    EXPECT_FALSE(WindowsPath().endsWithSeparator(u""));

    // A prefix has to end at a component boundary and be shorter than the path: a\b fits a\b\c but
    // neither a\bc nor a\b itself. Unlike equality, this comparison respects case. The empty path
    // is a prefix of x.
    const WindowsPath prefix(u"a\\b");
    EXPECT_TRUE(kvr::os::isPathPrefix(prefix, WindowsPath(u"a\\b\\c")));
    EXPECT_FALSE(kvr::os::isPathPrefix(prefix, WindowsPath(u"a\\bc")));
    EXPECT_FALSE(kvr::os::isPathPrefix(prefix, WindowsPath(u"a\\b")));
    EXPECT_FALSE(kvr::os::isPathPrefix(prefix, WindowsPath(u"A\\B\\c")));
    EXPECT_TRUE(kvr::os::isPathPrefix(WindowsPath(), WindowsPath(u"x")));

    WindowsPath copy(u"x");
    // Assigning a path to itself must keep its text.
    copy = copy;
    EXPECT_EQ(copy.getText(), u"x");
    copy.assign(WindowsPath(u"y"));
    EXPECT_EQ(copy.toWString(), u"y");
}

} // namespace
