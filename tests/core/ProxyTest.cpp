// Transfers behind a proxy: the environment's choice is libcurl's own and the one that
// menu-doctor reports, a real proxy (tinyproxy) carries the announcement and the files, and a
// proxy that refuses or asks for credentials has its own text.
#include "platform/Proxy.h"

#include "core/Download.h"
#include "core/DownloadTexts.h"
#include "support/Environment.h"
#include "support/ScriptedHttpServer.h"
#include "support/TempDir.h"
#include "support/TinyProxy.h"
#include "support/TlsTestServer.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

using menu::core::DownloadOptions;
using menu::test::Environment;
using menu::test::ScriptedHttpServer;
using menu::test::TinyProxy;
namespace texts = menu::core::texts;

namespace {

using Variables = std::vector<std::pair<const char *, std::optional<QString>>>;

// Every proxy variable libcurl reads, unset: each case names its own.
Variables noProxyVariables()
{
    Variables all;
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
        all.emplace_back(name, std::nullopt);
    return all;
}

const QByteArray kAnnouncement = "[VERZIA]\r\nMenu=2.0\r\n";

TEST(Proxy, TheEnvironmentsChoiceIsLibcurlsAndTheReportedOne)
{
    ScriptedHttpServer server;
    server.answer(ScriptedHttpServer::response("HTTP/1.0 200 OK", "", "direct"));
    // A stand-in proxy: whatever it is asked, it answers; its answer shows who was asked.
    ScriptedHttpServer proxy;
    proxy.answer(ScriptedHttpServer::response("HTTP/1.0 200 OK", "", "proxied"));
    const QString p = QStringLiteral("127.0.0.1:%1").arg(proxy.port());
    const QString byNumber = QStringLiteral("http://127.0.0.1:%1/x").arg(server.port());
    const QString byName = QStringLiteral("http://localhost:%1/x").arg(server.port());
    struct Case {
        const char *name;
        Variables set;
        QString url;
        bool proxied;
    };
    const Case cases[] = {
        {"nothing set", {}, byNumber, false},
        {"http_proxy", {{"http_proxy", p}}, byNumber, true},
        {"upper-case HTTP_PROXY is never read", {{"HTTP_PROXY", p}}, byNumber, false},
        {"https_proxy is not for http", {{"https_proxy", p}}, byNumber, false},
        {"all_proxy", {{"all_proxy", p}}, byNumber, true},
        {"ALL_PROXY", {{"ALL_PROXY", p}}, byNumber, true},
        {"an address without a scheme is http",
         {{"http_proxy", p}},
         QStringLiteral("127.0.0.1:%1/x").arg(server.port()),
         true},
        {"no_proxy with the address",
         {{"http_proxy", p}, {"no_proxy", "127.0.0.1"}},
         byNumber,
         false},
        {"NO_PROXY", {{"all_proxy", p}, {"NO_PROXY", "127.0.0.1"}}, byNumber, false},
        {"no_proxy *", {{"http_proxy", p}, {"no_proxy", "*"}}, byNumber, false},
        {"no_proxy with the network",
         {{"http_proxy", p}, {"no_proxy", "127.0.0.0/8"}},
         byNumber,
         false},
        {"no_proxy with another network",
         {{"http_proxy", p}, {"no_proxy", "10.0.0.0/8"}},
         byNumber,
         true},
        {"no_proxy list",
         {{"http_proxy", p}, {"no_proxy", "intranet, 127.0.0.1"}},
         byNumber,
         false},
        {"no_proxy separated by blanks",
         {{"http_proxy", p}, {"no_proxy", "intranet 127.0.0.1"}},
         byNumber,
         false},
        {"no_proxy with the name", {{"http_proxy", p}, {"no_proxy", ".localhost."}}, byName, false},
        {"no_proxy with a longer name",
         {{"http_proxy", p}, {"no_proxy", "a.localhost"}},
         byName,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Environment clean(noProxyVariables());
        const Environment set(c.set);
        const auto fetched = menu::core::downloadToMemory(c.url, 1000);
        ASSERT_TRUE(fetched.result.ok) << fetched.result.hint.toStdString();
        EXPECT_EQ(fetched.body, c.proxied ? "proxied" : "direct");
        const auto choice = menu::platform::proxyFor(c.url);
        EXPECT_EQ(choice.proxy.isEmpty(), !c.proxied) << choice.reason.toStdString();
        EXPECT_FALSE(choice.reason.isEmpty());
    }
}

// The announcement (in memory) and a file (to disk) through tinyproxy, over plain HTTP and
// through a tunnel to HTTPS, with the proxy's log showing each request.
TEST(Proxy, ARealProxyCarriesTheAnnouncementAndTheFiles)
{
    TinyProxy tiny({QStringLiteral("anna"), QStringLiteral("tajne"), {}});
    ASSERT_TRUE(tiny.ok()) << tiny.problem().toStdString();
    ScriptedHttpServer server;
    server.answer(ScriptedHttpServer::response("HTTP/1.0 200 OK", "", kAnnouncement));
    menu::test::TempDir dir;
    menu::test::TlsTestServer secure(dir.path(), QStringLiteral("IP:127.0.0.1"),
                                     "HTTP/1.0 200 OK\r\nContent-Length: 7\r\n\r\nsecured");
    ASSERT_TRUE(secure.ok()) << secure.problem().toStdString();
    const Environment clean(noProxyVariables());
    const Environment set(
        {{"http_proxy", tiny.address(true)}, {"https_proxy", tiny.address(true)}});

    const QString check = server.address(QStringLiteral("/ORVANWIN/orvan_akt.ini"));
    const auto announcement = menu::core::downloadToMemory(check, 1000);
    ASSERT_TRUE(announcement.result.ok) << announcement.result.hint.toStdString();
    EXPECT_EQ(announcement.body, kAnnouncement);

    const QString target = dir.file(QStringLiteral("orvan.zip"));
    const auto file =
        menu::core::download(server.address(QStringLiteral("/FILES/orvan.zip")), target);
    ASSERT_TRUE(file.ok) << file.hint.toStdString();
    EXPECT_EQ(dir.read(QStringLiteral("orvan.zip")), kAnnouncement);

    DownloadOptions trusting;
    trusting.certificateAuthorities = secure.certificateFile();
    const auto tunnelled = menu::core::download(secure.address(QStringLiteral("/FILES/tv.exe")),
                                                dir.file(QStringLiteral("tv.exe")), trusting);
    ASSERT_TRUE(tunnelled.ok) << tunnelled.hint.toStdString();
    EXPECT_EQ(dir.read(QStringLiteral("tv.exe")), "secured");

    // Each request twice: asked first without credentials, the proxy names the kinds it takes.
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
    QStringList expected;
    for (const QString &request :
         {QStringLiteral("GET http://%1/ORVANWIN/orvan_akt.ini HTTP/1.0").arg(host),
          QStringLiteral("GET http://%1/FILES/orvan.zip HTTP/1.0").arg(host),
          QStringLiteral("CONNECT 127.0.0.1:%1 HTTP/1.1").arg(QUrl(secure.address({})).port())})
        expected << request << request;
    EXPECT_EQ(tiny.requests(), expected) << tiny.requests().join(u'\n').toStdString();
    EXPECT_EQ(server.connections(), 2);
}

// A proxy that asks for credentials (none given, or wrong ones) and one that allows no tunnel
// to the server's port: each has its own text, in memory as in a file, and nothing reaches
// the server.
TEST(Proxy, ARefusalAndARequestForCredentialsHaveTheirOwnTexts)
{
    TinyProxy guarded({QStringLiteral("anna"), QStringLiteral("heslo"), {}});
    TinyProxy strict({{}, {}, {443}});
    ASSERT_TRUE(guarded.ok() && strict.ok()) << guarded.problem().toStdString();
    ScriptedHttpServer server;
    server.answer(ScriptedHttpServer::response("HTTP/1.0 200 OK", "", "never"));
    const QString plain = server.address(QStringLiteral("/ORVANWIN/orvan_akt.ini"));
    const QString secure = QStringLiteral("https://127.0.0.1:%1/FILES/tv.exe").arg(server.port());
    const QString wrong = QStringLiteral("http://anna:zle@127.0.0.1:%1").arg(guarded.port());
    struct Case {
        const char *name;
        QString proxy;
        QString url;
        QString text;
    };
    const Case cases[] = {
        {"no credentials, plain", guarded.address(), plain, texts::proxyWantsCredentials()},
        {"no credentials, tunnel", guarded.address(), secure, texts::proxyWantsCredentials()},
        {"wrong credentials", wrong, secure, texts::proxyWantsCredentials()},
        {"no tunnel to the port", strict.address(), secure, texts::proxyRefused()},
    };
    menu::test::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Environment clean(noProxyVariables());
        const Environment set({{"http_proxy", c.proxy}, {"https_proxy", c.proxy}});
        const auto inMemory = menu::core::downloadToMemory(c.url, 1000);
        EXPECT_EQ(inMemory.result.text, c.text);
        EXPECT_TRUE(inMemory.result.hint.startsWith(c.text)) << inMemory.result.hint.toStdString();
        const auto toFile = menu::core::download(c.url, dir.file(QStringLiteral("file")));
        EXPECT_EQ(toFile.text, c.text);
        EXPECT_FALSE(toFile.hint.contains(QStringLiteral("zle"))) << "a password in a text";
    }
    EXPECT_EQ(server.connections(), 0);
}

} // namespace
