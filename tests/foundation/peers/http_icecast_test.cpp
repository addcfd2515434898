// The HTTP client against a real streaming server started by the test kit:
// its status page lists the live mount.
#include "foundation/http.h"
#include "support/environment.h"

#include <gtest/gtest.h>

using namespace ondi;
using namespace ondi::test;

TEST(HttpIcecast, StatusPageListsTheLiveMount)
{
    // VariableKit's result is tested for emptiness before use: without both a server and a mount
    // there is nothing to compare the page with, so the test skips itself instead of failing.
    const QString url = VariableKit("TEST_ICECAST_URL");
    const QString mount = VariableKit("TEST_ICECAST_MOUNT");
    if (url.isEmpty() || mount.isEmpty())
        GTEST_SKIP() << "no Icecast server: TEST_ICECAST_URL is set by the test kit (scripts/test)";

    TIDHttp http;
    http.ReadTimeout = 5000;
    const QString page = TexteReponse(http.Get(url + QStringLiteral("/status.xsl")));
    EXPECT_EQ(http.CodeReponse(), 200);
    // The mount is looked for together with its heading, so its name appearing elsewhere on the
    // page is not enough. On failure only the first 2000 characters are shown.
    EXPECT_TRUE(page.contains(QStringLiteral("Mount Point ") + mount)) << page.left(2000).toStdString();
}

TEST(HttpIcecast, AdminPageNeedsItsPassword)
{
    const QString url = VariableKit("TEST_ICECAST_URL");
    const QString utilisateur = VariableKit("TEST_ICECAST_ADMIN_USER");
    const QString motDePasse = VariableKit("TEST_ICECAST_ADMIN_PASSWORD");
    if (url.isEmpty() || motDePasse.isEmpty())
        GTEST_SKIP() << "no Icecast server: TEST_ICECAST_URL is set by the test kit (scripts/test)";

    TIDHttp http;
    // Get has to throw here. ADD_FAILURE records a failure without throwing, so a normal return
    // fails the test and still goes on to the request with an account.
    try {
        http.Get(url + QStringLiteral("/admin/stats"));
        ADD_FAILURE() << "the admin page answered without a password";
    } catch (const ErreurHttp &e) {
        EXPECT_EQ(e.statutHttp(), 401);
    }

    const QString avecCompte = QString(url).replace(QStringLiteral("http://"),
                                                    QStringLiteral("http://%1:%2@").arg(utilisateur, motDePasse));
    const QString stats = TexteReponse(http.Get(avecCompte + QStringLiteral("/admin/stats")));
    EXPECT_TRUE(stats.contains(QStringLiteral("<source mount=\"%1\">").arg(VariableKit("TEST_ICECAST_MOUNT"))))
        << stats.left(2000).toStdString();
}
