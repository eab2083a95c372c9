#include "publish/htmlcheck.h"
#include "publish/previewpage.h"
#include "publish/publishwebsite.h"
#include "publish/references.h"
#include "publish/sitecheck.h"
#include "publish/userfiles.h"
#include "tests/publish/site.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace Publish;
using Testing::Site;
namespace fs = std::filesystem;

namespace {

constexpr const char *OwnFile
    = "is one of the project's own files, which are never put in the website";

/// A saved project's folder with pictures beside the project file and below it, and files
/// that must never be read: a pipe, a link out of the folder, a file outside it.
struct ProjectFolder : Site
{
    ProjectFolder()
    {
        writeTemplate("<!--$CONTENT$-->\r\n");
        writeNavigationPictures();
        fs::create_directories(folder() + "/img/sub dir");
        Testing::writeBytes(folder() + "/img/bread.jpg", "BREAD");
        Testing::writeBytes(folder() + "/img/sub dir/cake.png", "CAKE");
        Testing::writeBytes(folder() + "/menu.pdf", "MENU");
        Testing::writeBytes(home.file("secret.txt"), "SECRET");
        ::mkfifo((folder() + "/pipe.mp3").c_str(), 0644);
        fs::create_symlink(home.file("secret.txt"), folder() + "/link.txt");
    }
    std::string folder() const { return out.file("project"); }
    /// Publishing or checking the project saved in folder() into the publish directory.
    PublishRequest request() const
    {
        return { .project = project,
            .lists = lists,
            .homeDir = home.path(),
            .projectDirectory = folder(),
            .target = out.path() };
    }
    std::vector<SiteFinding> check() const { return CheckSite(request()).findings; }
};

} // namespace

TEST(SiteCheck, PlantedProblems_EachListedWithPageAndLine_NothingOutsideIsRead)
{
    ProjectFolder site;
    site.project.personalPages[0] = true; // home
    site.project.personalPages[1] = true; // contact, empty
    site.project.pageBody[0]
        = "<p>Fresh <b>bread</i>\r\n"
          "<img src=\"img/bread.jpg\" alt=\"Bread\">\r\n"
          "<img src=\"img/sub%20dir/cake.png?v=2#top\">\r\n"
          "<a href=\"missing.pdf\">a</a> <a href=\"../secret.txt\">b</a>\r\n"
          "<a href=\"link.txt\">c</a> <a href=\"pipe.mp3\">d</a>\r\n"
          "<a href=\"events.html\">e</a> <a href=\"img\">f</a> &nosuch;\r\n"
          "<a href=\"img\\bread.jpg\">g</a> <a href=\"/etc/passwd\">h</a>\r\n"
          "<a href=\"http://example.org/x.jpg\">i</a> <a href=\"#top\">j</a>\r\n"
          "<div style=\"background: url('menu.pdf')\"><a href=\"contact.html\">k</a></div>";

    std::vector<std::string> lines;
    for (const SiteFinding &finding : site.check())
        lines.push_back(findingLine(finding));
    EXPECT_EQ(lines,
        (std::vector<std::string> { "home.html:1: HTML: </i> found where </b> was expected",
            "home.html:3: picture \"img/sub%20dir/cake.png?v=2#top\" has no alt text",
            "home.html:4: file \"missing.pdf\" not found",
            "home.html:4: file \"../secret.txt\" is outside the project folder",
            "home.html:5: file \"link.txt\" leads outside the project folder",
            "home.html:5: file \"pipe.mp3\" is not a regular file",
            "home.html:6: link to \"events.html\", a page that is not in the site",
            "home.html:6: file \"img\" is a folder, not a file",
            "home.html:6: HTML: unescaped & or unknown entity \"&nosuch\"",
            // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one message on two lines
            "home.html:7: file \"img\\bread.jpg\" has a backslash; folders are separated by "
            "\"/\" on the web",
            "home.html:7: file \"/etc/passwd\" is outside the project folder",
            "contact.html:1: the page is empty" }));

    // Publishing copies what can be copied, where the pages expect it, and names the rest.
    site.project.personalPages[1] = false;
    const PublishResult result = PublishWebsite(site.request());
    EXPECT_EQ(result.outcome, PublishOutcome::Completed);
    EXPECT_EQ(result.filesWritten,
        (std::vector<std::string> { "Bluehome.gif", "apple-touch-icon.png", "favicon.ico",
            "home.html", "icon-192.png", "icon-512.png", "img/bread.jpg", "img/sub dir/cake.png",
            "index.html", "mainnav.js", "menu.pdf", "robots.txt", "site.webmanifest",
            "styles.css" }));
    EXPECT_EQ(site.read("img/bread.jpg"), "BREAD");
    EXPECT_EQ(site.read("img/sub dir/cake.png"), "CAKE");
    EXPECT_EQ(site.read("menu.pdf"), "MENU");
    EXPECT_EQ(site.read("index.html"), site.read("home.html"));
    EXPECT_FALSE(fs::exists(site.website() + "/link.txt"));
    EXPECT_FALSE(fs::exists(site.website() + "/pipe.mp3"));
    EXPECT_EQ((fs::status(site.website() + "/menu.pdf").permissions() & fs::perms::all),
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
            | fs::perms::others_read);
    const std::optional<Platform::Message> warning = notCopiedWarning(result);
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->icon, Platform::MessageIcon::Warning);
    EXPECT_EQ(result.notCopied.size(), 7u);
    EXPECT_EQ(warning->text,
        "These files that the pages refer to could not be copied into the website:\n"
        "\"missing.pdf\" (home.html) not found\n"
        "\"../secret.txt\" (home.html) is outside the project folder\n"
        "\"link.txt\" (home.html) leads outside the project folder\n"
        "\"pipe.mp3\" (home.html) is not a regular file\n"
        "\"img\" (home.html) is a folder, not a file\n"
        "\"img\\bread.jpg\" (home.html) has a backslash; folders are separated by \"/\" on "
        "the web\n"
        "\"/etc/passwd\" (home.html) is outside the project folder");
}

TEST(PublishRequest, OneRequest_CheckedPreviewedThenPublished_ThePreviewNeverInTheTarget)
{
    ProjectFolder site;
    const Testing::TempDir cache;
    ::setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
    site.project.pageBody[0]
        = "<img src=\"img/bread.jpg\" alt=\"Bread\"> <a href=\"gone.pdf\">x</a>";
    PublishRequest request = site.request();
    readPagesOnce(request);

    const std::vector<SiteFinding> findings = CheckSite(request).findings;
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findingLine(findings[0]), "home.html:1: file \"gone.pdf\" not found");

    const PublishResult preview = PreviewPage(request, 1);
    const std::string previewed = cache.file("corvanta/preview/website");
    EXPECT_EQ(previewedPage(preview, 1), previewed + "/home.html");
    EXPECT_EQ(Testing::readBytes(previewed + "/img/bread.jpg"), "BREAD");
    EXPECT_EQ(preview.notCopied, std::vector<std::string> { "\"gone.pdf\" (home.html) not found" });
    EXPECT_FALSE(fs::exists(site.website()));

    const PublishResult published = PublishWebsite(request);
    EXPECT_EQ(published.outcome, PublishOutcome::Completed);
    EXPECT_EQ(published.filesWritten, preview.filesWritten);
    EXPECT_EQ(published.notCopied, preview.notCopied);
    EXPECT_EQ(site.read("home.html"), Testing::readBytes(previewed + "/home.html"));
    ::unsetenv("XDG_CACHE_HOME");
}

TEST(SiteCheck, CleanSite_NothingFoundNoNoticeAndLongListsEndInACount)
{
    ProjectFolder site;
    site.project.pageBody[0]
        = "<p><img src=\"img/bread.jpg\" alt=\"\"> <a href=\"home.html\">h</a></p>";
    EXPECT_TRUE(site.check().empty());
    const PublishResult result = PublishWebsite(site.request());
    EXPECT_EQ(result.outcome, PublishOutcome::Completed);
    EXPECT_FALSE(notCopiedWarning(result));

    PublishResult many;
    for (int i = 1; i <= 23; ++i)
        many.notCopied.push_back("line " + std::to_string(i));
    EXPECT_TRUE(notCopiedWarning(many)->text.ends_with("\nline 20\nand 3 more"));
}

TEST(ReadBodyReferences, HostileBodies_ReadInOnePassWithTheirLines)
{
    // Windows-1252 names, entities, every kind of reference, and an unclosed tag at the end.
    const BodyReading reading = ReadBodyReferences(
        "<object data=\"a.swf\"><param name=\"Movie\" value=\"b.swf\"></object>\r\n"
        "<video poster=\"c.jpg\"><source src=\"d.mp4\"></video>\r\n"
        "<table><tr><td background=\"caf\xe9.gif\"><img src=\"x&amp;y.png\" alt=\"\"><a "
        "href=\"e.html\"><b");
    std::vector<std::string> targets;
    for (const BodyReference &reference : reading.references)
        targets.push_back(std::to_string(reference.line) + " " + reference.target);
    EXPECT_EQ(targets,
        (std::vector<std::string> { "1 a.swf", "1 b.swf", "2 c.jpg", "2 d.mp4", "3 caf\xc3\xa9.gif",
            "3 x&y.png", "3 e.html" }));

    // Deep nesting and one very long line end without exhausting the stack.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<div>";
    deep += "<img src=\"deep.gif\">" + std::string(5 << 20, 'x');
    const BodyReading deepReading = ReadBodyReferences(deep);
    ASSERT_EQ(deepReading.references.size(), 1u);
    EXPECT_EQ(deepReading.picturesWithoutAlt.size(), 1u);
}

// The HTML errors of a body as "LINE message".
std::vector<std::string> errorLines(std::string_view body)
{
    std::vector<std::string> lines;
    for (const HtmlError &error : CheckHtml(body).errors)
        lines.push_back(std::to_string(error.line) + " " + error.message);
    return lines;
}

TEST(CheckHtml, ErrorsOfABody_EachWithItsLine_WhatABrowserAcceptsIsNotAnError)
{
    const std::vector<std::string> lines
        = errorLines("<ul><li>One<li>Two</ul><p>Para<p>Next <table><tr><td>a<td>b</table>\r\n"
                     "<script>if (a < b && c) document.write('<b>');</script><!-- <i> -->\r\n"
                     "<div><span>text</div></em> &copy 2004 &#169; &amp;\r\n"
                     "<svg><image href=\"logo.svg\"/></svg><div>\r\n"
                     "<!-- never closed");
    EXPECT_EQ(lines,
        (std::vector<std::string> { "3 HTML: missing </span> before </div>",
            "3 HTML: discarding unexpected </em>", "3 HTML: entity \"&copy\" doesn't end in ';'",
            "4 HTML: missing </div>", "5 HTML: <!-- is never closed by -->" }));

    // The drawing's picture is no <img>: it needs no alt text.
    const BodyReading reading = ReadBodyReferences("<svg><image href=\"logo.svg\"/></svg>");
    ASSERT_EQ(reading.references.size(), 1u);
    EXPECT_EQ(reading.references[0].target, "logo.svg");
    EXPECT_TRUE(reading.picturesWithoutAlt.empty());
}

TEST(CheckHtml, TagsBrokenAcrossQuotesLinesAndTheEnd_LinesAsTheParserCountsThem)
{
    struct Case
    {
        std::string body;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        // A ">" inside a quoted value does not end the tag; a lone CR ends a line.
        { "<a title=\"1 > 0\" href='x.html'>x\r<my-box>\r\n",
            { "1 HTML: missing </a>", "2 HTML: missing </my-box>" } },
        { "<p>text</p>\n<img src=\"a.gif\" alt=\"A\"\n",
            { "2 HTML: <img> is not finished at the end of the page" } },
        { "<script>\n</SCRIPT >\n<style>", { "3 HTML: missing </style>" } },
    };
    for (const Case &test : cases)
        EXPECT_EQ(errorLines(test.body), test.errors) << test.body;

    // A body of endless errors lists the first thousand and counts the rest.
    std::string strays;
    for (int i = 0; i < 1500; ++i)
        strays += "</x>";
    const std::vector<HtmlError> errors = CheckHtml(strays).errors;
    ASSERT_EQ(errors.size(), MostHtmlErrors + 1);
    EXPECT_EQ(errors.back().message, "HTML: and 500 more errors");
}

TEST(SiteCheck, ProjectsOwnFiles_ReportedAndNeverCopiedByAnyName)
{
    ProjectFolder site;
    const std::vector<std::string> own { "site.cvp", "site.cvp.upload", "site.cvp.settings",
        "3.dat", ".site.cvp.journal", ".3.dat.cvsave-k3j9x0", "site.cvp.upload.new", "OLD.CVP",
        "drafts/other.cvp", "mysite", "mysite.settings" };
    fs::create_directories(site.folder() + "/drafts");
    for (const std::string &name : own)
        Testing::writeBytes(site.folder() + "/" + name, "host=example.org");
    // The same files reached through a link and a second name, and page-like names elsewhere
    // that belong to no project.
    fs::create_symlink("../site.cvp.upload", site.folder() + "/img/hosts.txt");
    fs::create_hard_link(site.folder() + "/3.dat", site.folder() + "/img/notes.txt");
    Testing::writeBytes(site.folder() + "/drafts/3.dat", "a download");
    std::string body = "<p>";
    for (const std::string &name : own)
        body += "<a href=\"" + name + "\">x</a>";
    body += "\r\n<a href=\"img/hosts.txt\">x</a><a href=\"img/notes.txt\">x</a>"
            "<a href=\"./img/../site%2Ecvp\">x</a><a href=\"drafts/3.dat\">x</a></p>";
    site.project.pageBody[0] = body;

    std::vector<std::string> expected;
    expected.reserve(own.size() + 3);
    for (const std::string &name : own)
        expected.push_back("home.html:1: file \"" + name + "\" " + OwnFile);
    for (const std::string name : { "img/hosts.txt", "img/notes.txt", "./img/../site%2Ecvp" })
        expected.push_back("home.html:2: file \"" + std::string(name) + "\" " + OwnFile);
    std::vector<std::string> lines;
    for (const SiteFinding &finding : site.check())
        lines.push_back(findingLine(finding));
    EXPECT_EQ(lines, expected);

    const PublishResult result = PublishWebsite(site.request());
    EXPECT_EQ(result.outcome, PublishOutcome::Completed);
    for (const std::string &file : site.websiteFiles())
        EXPECT_NE(site.read(file), "host=example.org") << file;
    EXPECT_EQ(site.read("drafts/3.dat"), "a download");
    ASSERT_TRUE(notCopiedWarning(result));
    EXPECT_NE(notCopiedWarning(result)->text.find(
                  "\"img/hosts.txt\" (home.html) " + std::string(OwnFile)),
        std::string::npos);
}

TEST(SiteCheck, SiteFacts_ListedFirstOnTheFirstPageOnlyWhereTheyAreShownAsTyped)
{
    ProjectFolder site;
    site.project.personalPages[0] = site.project.businessPages[0] = false;
    site.project.personalPages[2] = true;
    site.project.pageBody[2] = "<p><img src=\"x.gif\" alt=\"\"></p>";
    site.project.slogan = "<i>Fresh</i> <b class=\"x\">daily</b><br/> & tasty";
    site.project.siteDescription = "<description> is escaped";
    site.project.copyrightYears = "2004 <3";
    site.project.logoPath = site.home.file("id_ed25519");
    Testing::writeBytes(site.project.logoPath, "-----BEGIN OPENSSH PRIVATE KEY-----");
    const std::vector<SiteFinding> footerOff = site.check();
    ASSERT_EQ(footerOff.size(), 2u);
    EXPECT_EQ(findingLine(footerOff[0]),
        "site: the logo \"" + site.project.logoPath
            + "\" is not a JPEG, PNG, GIF, WebP or SVG picture");
    EXPECT_EQ(footerOff[0].page, 3);
    EXPECT_EQ(findingLine(footerOff[1]), "about.html:1: picture \"x.gif\" not found");

    site.project.addCopyrightFooter = true;
    EXPECT_EQ(findingLine(site.check()[0]),
        "site: the copyright has \"<3\", which is no HTML tag: browsers may hide it (type &lt; "
        "to show a \"<\")");
}

TEST(SiteCheck, StrayMarkup_EveryLessThanThatOpensNoKnownTag)
{
    for (const std::string text : { "<b>bold</b>", "<A HREF=\"x.html\">x</A>", "a<br/>b", "" })
        EXPECT_EQ(strayMarkupIn(text), "") << text;
    for (const std::string text : { "a < b", "<b>x</b><blink2>", "<!-- hidden -->", "cut <b" })
        EXPECT_EQ(strayMarkupIn(text), text.substr(text.rfind('<'))) << text;
    EXPECT_EQ(strayMarkupIn("<" + std::string(60, 'x')), "<" + std::string(39, 'x'));
}

TEST(SiteCheck, FilesInFoldersSharingAWay_EachCopiedWhereItsPageExpectsIt)
{
    // Folders made for one file are used by the next; a folder whose name the site already
    // holds as a page stops each of its files with the same reason.
    ProjectFolder site;
    site.project.personalPages[0] = true;
    fs::create_directories(site.folder() + "/img/sub dir/deeper");
    fs::create_directories(site.folder() + "/home.html");
    Testing::writeBytes(site.folder() + "/img/sub dir/deeper/rye.jpg", "RYE");
    Testing::writeBytes(site.folder() + "/home.html/a.jpg", "A");
    Testing::writeBytes(site.folder() + "/home.html/b.jpg", "B");
    site.project.pageBody[0]
        = "<img src=\"img/sub dir/cake.png\"> <img src=\"home.html/a.jpg\">"
          " <img src=\"img/sub%20dir/deeper/rye.jpg\"> <img src=\"img/bread.jpg\">"
          " <img src=\"home.html/b.jpg\">";
    const PublishResult result = PublishWebsite(site.request());
    EXPECT_EQ(result.outcome, PublishOutcome::Completed);
    EXPECT_EQ(site.read("img/sub dir/cake.png"), "CAKE");
    EXPECT_EQ(site.read("img/sub dir/deeper/rye.jpg"), "RYE");
    EXPECT_EQ(site.read("img/bread.jpg"), "BREAD");
    EXPECT_EQ(result.notCopied,
        (std::vector<std::string> {
            "\"home.html/a.jpg\" (home.html) could not be copied: File not found",
            "\"home.html/b.jpg\" (home.html) could not be copied: File not found" }));
}
