// menu-doctor proxy tells support staff which proxy an address takes and why.
#include "support/Doctor.h"

#include <gtest/gtest.h>

namespace {

using menu::test::runDoctor;

QProcessEnvironment withProxy(const QString &proxy, const QString &noProxy)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"})
        env.remove(QString::fromLatin1(name));
    if (!proxy.isEmpty())
        env.insert(QStringLiteral("http_proxy"), proxy);
    if (!noProxy.isEmpty())
        env.insert(QStringLiteral("no_proxy"), noProxy);
    return env;
}

TEST(DoctorProxy, SaysWhichProxyAnAddressTakesAndWhy)
{
    struct Case {
        const char *name;
        QString proxy;
        QString noProxy;
        QString out;
    };
    const Case cases[] = {
        {"none",
         {},
         {},
         QStringLiteral("proxy: none (direct)\nsource: none\nreason: žiadna "
                        "premenná prostredia neurčuje proxy pre http\n")},
        {"the variable, password hidden",
         QStringLiteral("http://anna:tajne@proxy:3128"),
         {},
         QStringLiteral("proxy: http://anna:***@proxy:3128\nsource: environment\nreason: "
                        "premenná prostredia http_proxy\ncredentials: from the proxy's address\n")},
        {"excepted", QStringLiteral("proxy:3128"), QStringLiteral("firma.sk"),
         QStringLiteral("proxy: none (direct)\nsource: environment\nreason: premenná no_proxy "
                        "vylučuje upd.firma.sk (no_proxy=firma.sk), hoci http_proxy určuje "
                        "proxy\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto run =
            runDoctor({QStringLiteral("proxy"), QStringLiteral("upd.firma.sk/ORVANWIN")},
                      withProxy(c.proxy, c.noProxy));
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, c.out);
    }
    EXPECT_EQ(runDoctor({QStringLiteral("proxy")}).status, 2);
}

} // namespace
