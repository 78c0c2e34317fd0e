#include "AnaQuilletWrapHelper.h"
#include "AnaEncryptUtil.h"
#include "AnaNSObjTransToBriskBufferProtocol.h"
#include "BriskOutputStream.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class OneByte : public AnaObject, public AnaNSObjTransToBriskBufferProtocol
{
public:
    void setDataToBuffer(analyticsplover::BriskOutputStream* os) override { os->write(int8_t(1), 0); }
};

} // namespace

// Runs in its own executable: the cipher is fetched once per process, and
// here the legacy module cannot be found when that happens.
TEST(AnaDesMissing, WithoutTheLegacyModuleBodiesAreRefused)
{
    ASSERT_EQ(setenv("OPENSSL_MODULES", "/nonexistent-ossl-modules", 1), 0);
    EXPECT_FALSE(AnaEncryptUtil::enCryptDES(std::vector<char>(8, 'a'), "12345678").has_value());

    auto request = NSRequestPackage::initWithData("", "", "", "", 4, std::make_shared<OneByte>());
    AnaError error;
    AnaQuilletWrapHelper helper;
    EXPECT_FALSE(helper.createReqData(request.get(), "detail", "upload", "access", -1, -1, "", &error).has_value());
    EXPECT_EQ(error.code, 5);
    EXPECT_EQ(error.description, "error encrypt or zip data");
    // MD5 lives in the default provider and still works.
    EXPECT_EQ(AnaEncryptUtil::MD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
}
