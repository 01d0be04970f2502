// How the form client takes an address apart.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "moxilo/net/form_address.h"

namespace moxilo::net {
namespace {

struct AddressCase {
    const char* name;
    std::string url;
    bool https;
    std::string host;
    std::int32_t port;
    std::string path;
};

class FormAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(FormAddressTest, TakesTheAddressApart) {
    const AddressCase& c = GetParam();
    const std::optional<FormAddress> address = parseFormAddress(c.url);
    ASSERT_TRUE(address) << c.url;
    EXPECT_EQ(address->https, c.https);
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
    EXPECT_EQ(address->path, c.path);
}

INSTANTIATE_TEST_SUITE_P(
    FormClient, FormAddressTest,
    testing::Values(
        AddressCase{"UpperCaseHttpsWithPortAndQuery", "HTTPS://MyHost:8443/a?b=1", true, "myhost",
                    8443, "/a?b=1"},
        AddressCase{"NoScheme", "myhost/x", false, "myhost", 80, "/x"},
        AddressCase{"HttpsWithoutPath", "https://myhost", true, "myhost", 443, "/"},
        AddressCase{"HttpWithPortWithoutPath", "http://myhost:81", false, "myhost", 81, "/"},
        AddressCase{"UpperCaseHttpKeepsPathCase", "HTTP://Example.COM/Face/Make.aspx?ID=1", false,
                    "example.com", 80, "/Face/Make.aspx?ID=1"},
        AddressCase{"QueryOnly", "http://myhost?id=12", false, "myhost", 80, "/?id=12"},
        AddressCase{"QueryOnlyWithPort", "http://myhost:81?id=12", false, "myhost", 81, "/?id=12"},
        AddressCase{"FragmentIsNotSent", "http://myhost/a?b=1#top", false, "myhost", 80, "/a?b=1"},
        AddressCase{"UserInfoIsDropped", "http://user:secret@MyHost:8080/p", false, "myhost", 8080,
                    "/p"},
        AddressCase{"UserInfoWithAtSignInPassword", "https://u:p@ss@myhost/p", true, "myhost", 443,
                    "/p"},
        AddressCase{"Ipv6LiteralWithPort", "http://[::1]:8080/x", false, "[::1]", 8080, "/x"},
        AddressCase{"Ipv6LiteralWithoutPort", "https://[2001:DB8::1]/x", true, "[2001:db8::1]", 443,
                    "/x"},
        AddressCase{"NoSchemeWithPort", "myhost:81/x?y=2", false, "myhost", 81, "/x?y=2"},
        AddressCase{"SchemeInTheQueryIsNotTheScheme", "myhost/x?u=http://other/y", false, "myhost",
                    80, "/x?u=http://other/y"},
        AddressCase{"HostStartingWithHttpsIsNoScheme", "httpsite/x", false, "httpsite", 80, "/x"},
        AddressCase{"PortTakesLeadingDigits", "http://myhost:81abc/x", false, "myhost", 81, "/x"},
        AddressCase{"PortWithoutDigitsIsZero", "http://myhost:/x", false, "myhost", 0, "/x"},
        AddressCase{"PortBeyondRangeIsZero", "http://myhost:99999999999/x", false, "myhost", 0,
                    "/x"},
        AddressCase{"CodePage936PathGoesUnchanged", "http://myhost/\xD6\xD0?t=\xCE\xC4", false,
                    "myhost", 80, "/\xD6\xD0?t=\xCE\xC4"}),
    [](const auto& test) { return test.param.name; });

struct RefusedCase {
    const char* name;
    std::string url;
};

class FormAddressRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(FormAddressRefusedTest, GivesNothing) {
    EXPECT_FALSE(parseFormAddress(GetParam().url)) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(FormClient, FormAddressRefusedTest,
                         testing::Values(RefusedCase{"Empty", ""},
                                         RefusedCase{"SchemeOnly", "http://"},
                                         RefusedCase{"OtherScheme", "ftp://myhost/x"},
                                         RefusedCase{"EmptyHostAfterUserInfo", "http://user@/x"},
                                         RefusedCase{"UnclosedIpv6Literal", "http://[::1/x"},
                                         RefusedCase{"JunkAfterIpv6Literal", "http://[::1]x/"}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace moxilo::net
