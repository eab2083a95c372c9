#include "publish/copyfile.h"
#include "publish/logo.h"
#include "publish/navigation.h"
#include "publish/publishwebsite.h"
#include "tests/publish/site.h"

#include "platform/files.h"
#include "project/projectsession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <stop_token>
#include <sys/stat.h>
#include <thread>
#include <tuple>

using namespace Publish;
using Testing::errorOf;
using Testing::Site;
using Files = std::set<std::string>;

namespace {

const std::string Png = "\x89PNG\r\n\x1A\n logo";
/// What every run writes for search engines and the browser's tab besides the pages.
const Files FoundSiteFiles { "robots.txt", "favicon.ico", "apple-touch-icon.png", "icon-192.png",
    "icon-512.png", "site.webmanifest" };

/// A site whose template has a navigation line and one listed picture, with a publish run
/// that records every progress step.
struct RunSite : Site
{
    RunSite()
    {
        writeTemplate(
            "<!--$NAV$-->\r\n<!--$TEXTNAV$-->\r\n<!--$IMG$-->\r\nback.gif\r\n<!--$ENDIMG$-->");
        writePicture("back.gif");
        writeNavigationPictures();
    }
    PublishRequest request()
    {
        steps.clear();
        return { .project = project,
            .lists = lists,
            .homeDir = home.path(),
            .target = out.path(),
            .progress = [this](int percent, const std::string &status) {
                steps.push_back(std::to_string(percent) + " " + status);
            } };
    }
    PublishResult publish(ExistingWebsite existing = ExistingWebsite::Keep)
    {
        PublishRequest run = request();
        run.existing = existing;
        return PublishWebsite(run);
    }
    std::vector<int> percents() const
    {
        std::vector<int> values;
        for (const std::string &step : steps)
            values.push_back(std::stoi(step));
        return values;
    }

    std::vector<std::string> steps;
};

/// The notice a front shows for a run that stopped: "title|text".
std::string stopShown(const PublishResult &result)
{
    const std::optional<Platform::Message> notice = stoppedNotice(result);
    return notice ? notice->title + "|" + notice->text : "(none)";
}

/// The names in a directory and, for each directory in it, the names and bytes below it.
std::map<std::string, std::string> tree(const std::string &directory)
{
    std::map<std::string, std::string> found;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(directory)) {
        const std::string name = entry.path().lexically_relative(directory).string();
        found[name] = entry.is_regular_file() ? Testing::readBytes(entry.path().string()) : "/";
    }
    return found;
}

} // namespace

TEST(PublishWebsite, EveryPage_WritesTheWholeSiteAndReportsEachStep)
{
    RunSite site;
    site.project.businessPages.fill(true);
    site.project.addTextNavigation = true;
    site.project.logoPath = site.home.file("my logo.png");
    Testing::writeBytes(site.project.logoPath, Png);

    const PublishResult result = site.publish();
    EXPECT_EQ(result.outcome, PublishOutcome::Completed);

    Files expected { "mainnav.js", "bottomnav.js", "styles.css", "back.gif", "my logo.png",
        "index.html" };
    expected.insert(FoundSiteFiles.begin(), FoundSiteFiles.end());
    std::string mainNav, textNav;
    for (const Model::PageInfo &page : Model::PageCatalogue) {
        expected.insert({ page.pageFile, std::string("Blue") + page.pictureSuffix });
        mainNav += mainNavigationEntry("Blue", page.id) + "\r\n";
        textNav += textNavigationEntry(page.id) + "\r\n";
    }
    EXPECT_EQ(site.websiteFiles(), expected);
    EXPECT_EQ(Files(result.filesWritten.begin(), result.filesWritten.end()), expected);
    EXPECT_TRUE(std::is_sorted(result.filesWritten.begin(), result.filesWritten.end()));
    EXPECT_EQ(site.read("mainnav.js"), mainNav);
    EXPECT_EQ(site.read("bottomnav.js"), textNav);
    EXPECT_EQ(site.read("my logo.png"), Png);
    EXPECT_EQ(site.read("faq.html"),
        "<script type=\"text/javascript\" src=\"mainnav.js\"></script>\r\n"
        "<script type=\"text/javascript\" src=\"bottomnav.js\"></script>\r\n");

    std::vector<std::string> steps { "0 Creating directory and js files...",
        "6 Creating HTML pages and images..." };
    for (int page = 1; page <= 14; ++page)
        steps.push_back(std::to_string(6 + 6 * page) + " Creating HTML pages and images...");
    steps.insert(steps.end(),
        { "90 Copying other images...", "90 Making pictures for the web (1 of 1): my logo.png",
            "93 Creating Stylesheets...", "96 Creating Stylesheets...", "100 Completed" });
    EXPECT_EQ(site.steps, steps);
    EXPECT_EQ(site.read("index.html"), site.read("home.html"));
    EXPECT_FALSE(stoppedNotice(result));
    EXPECT_FALSE(notCopiedWarning(result));
}

TEST(PublishWebsite, OnlyHome_GoesThroughTheSameProgress)
{
    RunSite site;
    EXPECT_EQ(site.publish().outcome, PublishOutcome::Completed);
    Files expected { "home.html", "index.html", "Bluehome.gif", "back.gif", "mainnav.js",
        "styles.css" };
    expected.insert(FoundSiteFiles.begin(), FoundSiteFiles.end());
    EXPECT_EQ(site.websiteFiles(), expected);
    EXPECT_EQ(site.read("mainnav.js"), mainNavigationEntry("Blue", 1) + "\r\n");
    EXPECT_EQ(site.read("home.html"),
        "<script type=\"text/javascript\" src=\"mainnav.js\"></script>"
        "\r\n<!--$TEXTNAV$-->\r\n");
    EXPECT_EQ(site.percents(),
        (std::vector<int> {
            0, 6, 12, 18, 24, 30, 36, 42, 48, 54, 60, 66, 72, 78, 84, 90, 90, 93, 96, 100 }));
}

TEST(PublishWebsite, JobsTickedForBusiness_IsPublishedOnAPersonalSite)
{
    RunSite site;
    site.project.siteType = Model::SiteType::Personal;
    site.project.businessPages[13] = true;
    site.project.personalPages[2] = true;
    site.publish();
    EXPECT_EQ(site.read("mainnav.js"),
        mainNavigationEntry("Blue", 1) + "\r\n" + mainNavigationEntry("Blue", 3) + "\r\n"
            + mainNavigationEntry("Blue", 14) + "\r\n");
    EXPECT_TRUE(site.websiteFiles().contains("jobs.html"));
}

TEST(PublishWebsite, ListedPictureNamedLikeALaterPage_IsCopiedOverItAgain)
{
    RunSite site;
    site.writeTemplate("<!--$NAV$-->\r\n<!--$IMG$-->\r\nback.gif\r\nabout.html\r\n<!--$ENDIMG$-->");
    site.writePicture("about.html");
    site.project.personalPages.fill(true);
    site.publish();
    EXPECT_EQ(site.read("about.html"), "about.html");
    EXPECT_EQ(site.read("back.gif"), "back.gif");
}

TEST(PublishWebsite, NoDirectoryOrAnExistingWebsite_StopsWithTheirNotice)
{
    RunSite site;
    for (const std::string directory : { "", "  \t", " ab " }) {
        PublishRequest request = site.request();
        request.target = directory;
        const PublishResult result = PublishWebsite(request);
        EXPECT_EQ(result.outcome, PublishOutcome::NoDirectory);
        EXPECT_EQ(stopShown(result), "Corvanta|Please specify a directory before continuing.");
    }
    EXPECT_TRUE(site.steps.empty());
    EXPECT_TRUE(isDirectoryChosen("/"));
    EXPECT_TRUE(isDirectoryChosen(" abc "));

    site.publish();
    Testing::writeBytes(site.templates() + "/Blue.t", "changed");
    const PublishResult kept = site.publish();
    EXPECT_EQ(kept.outcome, PublishOutcome::DirectoryNotCreated);
    EXPECT_EQ(stopShown(kept),
        "Error|Cannot create directory.\nPossible cause: the directory WEBSITE may already exist "
        "in the specified directory.");
    EXPECT_EQ(stoppedNotice(kept)->icon, Platform::MessageIcon::Error);
    EXPECT_TRUE(kept.filesWritten.empty());
    EXPECT_EQ(site.steps, std::vector<std::string> { "0 Creating directory and js files..." });
    EXPECT_NE(site.read("home.html"), "changed\r\n");
}

TEST(PublishWebsite, Logo_OnlyAPictureIsCopiedAndThePersonsFileIsLeftAsItWas)
{
    struct stat before
    {
    }, after {}, copy {};
    const mode_t mask = ::umask(022);
    RunSite site;
    site.project.logoPath = site.home.file("logo.gif");
    Testing::writeBytes(site.project.logoPath, "GIF89a logo");
    ::chmod(site.project.logoPath.c_str(), 0444);
    ASSERT_EQ(::stat(site.project.logoPath.c_str(), &before), 0);
    EXPECT_EQ(site.publish().outcome, PublishOutcome::Completed);
    ASSERT_EQ(::stat(site.project.logoPath.c_str(), &after), 0);
    ASSERT_EQ(::stat((site.website() + "/logo.gif").c_str(), &copy), 0);
    ::umask(mask);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(std::tie(after.st_mtim.tv_sec, after.st_mtim.tv_nsec, after.st_ctim.tv_sec,
                  after.st_ctim.tv_nsec),
        std::tie(before.st_mtim.tv_sec, before.st_mtim.tv_nsec, before.st_ctim.tv_sec,
            before.st_ctim.tv_nsec));
    EXPECT_EQ(Testing::readBytes(site.project.logoPath), "GIF89a logo");
    EXPECT_EQ(copy.st_mode & 07777, 0644u);
    EXPECT_EQ(site.read("logo.gif"), "GIF89a logo");

    // A private file named as the logo ends the run where the logo is copied, and stays put.
    RunSite key;
    key.project.logoPath = key.home.file("id_ed25519");
    Testing::writeBytes(key.project.logoPath, "-----BEGIN OPENSSH PRIVATE KEY-----");
    EXPECT_EQ(errorOf([&] { key.publish(); }),
        "The logo \"" + key.project.logoPath
            + "\" is not a JPEG, PNG, GIF, WebP or SVG picture, so it was not put in the "
              "website. Choose a picture as the logo.");
    EXPECT_FALSE(key.websiteFiles().contains("id_ed25519"));

    RunSite missing;
    missing.project.logoPath = missing.home.file("gone.gif");
    EXPECT_EQ(errorOf([&] { missing.publish(); }), "File not found");
    EXPECT_EQ(missing.websiteFiles(),
        (Files { "home.html", "index.html", "Bluehome.gif", "back.gif", "mainnav.js" }));
    EXPECT_EQ(missing.steps.back(), "90 Copying other images...");
}

TEST(PublishWebsite, LogoContent_PicturesOfEveryKindAndNothingElse)
{
    for (const std::string &picture : { std::string("\xFF\xD8\xFF\xE0"), Png, std::string("GIF87a"),
             std::string("RIFF\x10\0\0\0WEBPVP8 ", 16),
             std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"),
             std::string("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- Drawn by hand -->\n"
                         "<!DOCTYPE svg [ <!ENTITY ns \"x>y\"> ]>\n<svg>") })
        EXPECT_TRUE(isPictureContent(picture)) << picture;
    for (const std::string &other : { std::string(""), std::string("\x89PNG logo bytes"),
             std::string("RIFF\x10\0\0\0WAVEfmt ", 16), std::string("RIFF\x10\0", 6),
             std::string("<html><svg></svg>"), std::string("<svgs>"),
             std::string("<!-- <svg> never closed"),
             std::string("-----BEGIN OPENSSH PRIVATE KEY-----"), std::string("#!/bin/sh") })
        EXPECT_FALSE(isPictureContent(other)) << other;
}

TEST(PublishWebsite, MissingTemplateOrPicture_LeavesWhatWasWritten)
{
    RunSite site;
    site.project.personalPages.fill(true);
    std::filesystem::remove(site.templates() + "/Blueabout.gif");
    EXPECT_EQ(errorOf([&] { site.publish(); }), "File not found");
    EXPECT_EQ(site.websiteFiles(),
        (Files { "home.html", "Bluehome.gif", "contact.html", "Bluecontact.gif", "back.gif",
            "about.html", "mainnav.js" }));
    EXPECT_EQ(site.steps.back(), "18 Creating HTML pages and images...");

    RunSite noTemplate;
    std::filesystem::remove(noTemplate.templates() + "/Blue.t");
    EXPECT_EQ(errorOf([&] { noTemplate.publish(); }), "File not found");
    EXPECT_EQ(noTemplate.websiteFiles(), Files { "mainnav.js" });
}

TEST(PublishWebsite, ExistingWebsite_KeptOrReplacedAsTheRequestSays)
{
    RunSite site;
    site.publish();
    Testing::writeBytes(site.website() + "/old.html", "from before");
    site.writeTemplate("<!--$NAV$-->\r\nsecond");

    const auto before = tree(site.out.path());
    const PublishResult kept = site.publish(ExistingWebsite::Keep);
    EXPECT_EQ(kept.outcome, PublishOutcome::DirectoryNotCreated);
    EXPECT_EQ(stopShown(kept).substr(0, 30), "Error|Cannot create directory.");
    EXPECT_EQ(tree(site.out.path()), before);

    const PublishResult replaced = site.publish(ExistingWebsite::Replace);
    EXPECT_EQ(replaced.outcome, PublishOutcome::Completed);
    EXPECT_EQ(site.read("home.html"),
        "<script type=\"text/javascript\" src=\"mainnav.js\"></script>"
        "\r\nsecond\r\n");
    EXPECT_FALSE(site.websiteFiles().contains("old.html"));
    EXPECT_EQ(
        Files(replaced.filesWritten.begin(), replaced.filesWritten.end()), site.websiteFiles());
    EXPECT_EQ(Files { "website" }, [&] {
        Files names;
        for (const auto &entry : std::filesystem::directory_iterator(site.out.path()))
            names.insert(entry.path().filename().string());
        return names;
    }());
}

TEST(PublishWebsite, ReplacingRunThatFails_LeavesTheEarlierSiteWholeAndNothingBeside)
{
    RunSite site;
    site.publish();
    const auto before = tree(site.out.path());
    site.project.personalPages.fill(true);
    std::filesystem::remove(site.templates() + "/Bluefaq.gif");
    EXPECT_EQ(errorOf([&] { site.publish(ExistingWebsite::Replace); }), "File not found");
    EXPECT_EQ(tree(site.out.path()), before);
}

TEST(PublishWebsite, SessionAskedWhileTheRunReadsIt_EveryPageGetsItsWholeBody)
{
    // The publish window runs on a thread of its own while the window thread goes on: once a
    // second the session is asked whether it changed and a recovery snapshot is taken. Here
    // they are asked without pause, so that any write of theirs would meet the run's reading.
    RunSite site;
    site.writeTemplate("<!--$CONTENT$-->");
    Model::ProjectSession session(site.lists);
    session.fields().businessPages.fill(true);
    for (std::size_t index = 0; index < Model::PageCount; ++index)
        session.fields().pageBody[index] = std::string(std::size_t(1) << 16, char('a' + index));
    session.setPublishDirectory(site.out.path());

    for (int run = 0; run < 40; ++run) {
        std::filesystem::remove_all(site.website());
        PublishRequest request = requestFor(session, site.home.path());
        std::atomic<bool> done = false;
        std::optional<PublishResult> result;
        std::thread publishing([&] {
            result = PublishWebsite(request);
            done = true;
        });
        for (int asked = 0; !done; ++asked) {
            EXPECT_TRUE(session.isModified());
            if (asked % 64 == 0)
                std::ignore = session.snapshot();
        }
        publishing.join();
        ASSERT_EQ(result->outcome, PublishOutcome::Completed);
        for (const Model::PageInfo &page : Model::PageCatalogue)
            EXPECT_TRUE(
                site.read(page.pageFile) == session.project().pageBody[page.id - 1u] + "\r\n")
                << page.pageFile << " in run " << run;
    }
}

TEST(PublishWebsite, CancelledBetweenPages_LeavesNoHalfSiteAndTheEarlierSiteAsItWas)
{
    RunSite site;
    site.project.personalPages.fill(true);
    std::stop_source stop;
    PublishRequest request = site.request();
    request.cancel = stop.get_token();
    // The person cancels while the third page is written.
    request.progress = [&stop](int percent, const std::string &) {
        if (percent == 24)
            stop.request_stop();
    };
    const PublishResult first = PublishWebsite(request);
    EXPECT_EQ(first.outcome, PublishOutcome::Cancelled);
    EXPECT_TRUE(first.filesWritten.empty());
    EXPECT_FALSE(stoppedNotice(first));
    EXPECT_TRUE(std::filesystem::is_empty(site.out.path()));

    ASSERT_EQ(site.publish().outcome, PublishOutcome::Completed);
    const auto before = tree(site.out.path());
    site.writeTemplate("<!--$NAV$-->\r\nsecond");
    stop = std::stop_source();
    request.cancel = stop.get_token();
    request.existing = ExistingWebsite::Replace;
    EXPECT_EQ(PublishWebsite(request).outcome, PublishOutcome::Cancelled);
    EXPECT_EQ(tree(site.out.path()), before);

    // Cancelled before it starts, a run writes nothing at all.
    EXPECT_EQ(PublishWebsite(request).outcome, PublishOutcome::Cancelled);
    EXPECT_EQ(tree(site.out.path()), before);

    // Large body files are copied into their pages beside the writing; those copies stop too.
    site.writeTemplate("<!--$NAV$-->\r\n<!--$CONTENT$-->\r\n");
    const Testing::TempDir bodies;
    PageBodyFiles bodyFiles;
    for (std::size_t index = 0; index < bodyFiles.size(); ++index) {
        const std::string path = bodies.file(std::to_string(index + 1) + ".dat");
        Testing::writeBytes(path, std::string(100000, 'b'));
        bodyFiles.at(index).emplace(path, Platform::File::Mode::Read);
    }
    request.bodyFiles = &bodyFiles;
    stop = std::stop_source();
    request.cancel = stop.get_token();
    EXPECT_EQ(PublishWebsite(request).outcome, PublishOutcome::Cancelled);
    EXPECT_EQ(tree(site.out.path()), before);
}

TEST(PublishWebsite, StaleBuildingDirectory_RemovedByTheNextRunButNotOneStillBuilding)
{
    RunSite site;
    const std::string stale = site.out.file(".website-new-k3j9x0");
    std::filesystem::create_directories(stale + "/img");
    Testing::writeBytes(stale + "/img/half.gif", "half");
    const std::string busy = site.out.file(".website-new-busy00");
    std::filesystem::create_directory(busy);
    const Platform::Directory building(busy);
    ASSERT_TRUE(building.lock(false));

    EXPECT_EQ(site.publish().outcome, PublishOutcome::Completed);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(busy));
}

TEST(PublishWebsite, MissingPublishDirectory_IsNamedAsSuch)
{
    RunSite site;
    const std::string missing = site.out.file("not here");
    PublishRequest request = site.request();
    request.target = missing;
    request.existing = ExistingWebsite::Replace;
    const PublishResult result = PublishWebsite(request);
    EXPECT_EQ(result.outcome, PublishOutcome::DirectoryMissing);
    EXPECT_EQ(stopShown(result), "Error|The directory " + missing + " does not exist.");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(CopyFileContents, CopiesEveryByteOverALongerFileReadableByEveryone)
{
    Testing::TempDir dir;
    std::string bytes;
    for (int i = 0; i < 10000; ++i)
        bytes += static_cast<char>(i * 7);
    Testing::writeBytes(dir.file("source"), bytes);
    ::chmod(dir.file("source").c_str(), 0600);
    Testing::writeBytes(dir.file("target"), std::string(20000, 'x'));
    const mode_t mask = ::umask(022);
    Platform::File source(dir.file("source"), Platform::File::Mode::Read);
    CopyFileContents(source, Platform::Directory(dir.path()), "target");
    Platform::File secret(dir.file("source"), Platform::File::Mode::Read);
    CopyFileContents(secret, Platform::Directory(dir.path()), "new");
    ::umask(mask);
    EXPECT_EQ(Testing::readBytes(dir.file("target")), bytes);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(dir.file("new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

namespace {

/// The help page about publishing as a reader sees it: tags dropped, white space as single
/// blanks.
std::string publishingHelp()
{
    const std::string html = Testing::readBytes(CORVANTA_SOURCE_DIR "/data/help/con5.html");
    std::string text;
    bool inTag = false;
    for (const char c : html) {
        if (c == '<' || c == '>') {
            inTag = c == '<';
            continue;
        }
        const char shown = c == '\n' || c == '\t' ? ' ' : c;
        if (!inTag && !(shown == ' ' && (text.empty() || text.back() == ' ')))
            text += shown;
    }
    return text;
}

} // namespace

TEST(PublishWebsite, HelpSaysWhatPublishingDoes_FilesItWritesAndTheQuestionBeforeReplacing)
{
    const std::string help = publishingHelp();
    RunSite site;
    site.project.addTextNavigation = true;
    ASSERT_EQ(site.publish().outcome, PublishOutcome::Completed);
    const std::string website = site.out.file("website");
    // Every file the help says the website folder holds.
    const std::size_t from = help.find("folder then holds");
    ASSERT_NE(from, std::string::npos);
    const std::string holds = help.substr(from, help.find("Upload the contents", from) - from);
    for (const char *file :
        { "home.html", "mainnav.js", "bottomnav.js", "styles.css", "index.html" }) {
        EXPECT_NE(holds.find(file), std::string::npos) << "the help does not name " << file;
        EXPECT_TRUE(std::filesystem::is_regular_file(website + "/" + file)) << file;
    }
    EXPECT_EQ(help.find("never writes over"), std::string::npos);

    // The question the help quotes, in the same words; No keeps the site as it was (the
    // publish window then stays open quietly: its own story), Yes replaces it.
    Testing::writeBytes(website + "/mine.txt", "kept");
    std::string question = replaceWebsiteQuestion(site.out.path()).text;
    const std::size_t folder = question.find(" in ") + 4, end = question.rfind(". Replace");
    ASSERT_TRUE(folder != std::string::npos + 4 && end != std::string::npos) << question;
    question.replace(folder, end - folder, "FOLDER");
    EXPECT_NE(help.find(question), std::string::npos) << question;
    EXPECT_EQ(site.publish(ExistingWebsite::Keep).outcome, PublishOutcome::DirectoryNotCreated);
    EXPECT_TRUE(std::filesystem::exists(website + "/mine.txt"));
    EXPECT_EQ(site.publish(ExistingWebsite::Replace).outcome, PublishOutcome::Completed);
    EXPECT_FALSE(std::filesystem::exists(website + "/mine.txt"));
    EXPECT_NE(help.find("Yes replaces it"), std::string::npos);
}
