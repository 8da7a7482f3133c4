// Ed25519 signatures against keys and checks of the openssl command line, on real files.
#include "framework/core/crypto/SignatureUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/io/FileSystem.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/TempFolder.h"

namespace Vorex::Core {
namespace {

using Vorex::Testing::ToBytes;

// gtest builds a new fixture object for each test, so each has its own m_dir and names such as
// "key.pem" can be reused without clashing.
class SignatureUtilTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_dir / name; }
    // Returns the private key as PEM text and also leaves it in the folder, where later openssl
    // commands use it as their input. The algorithm text goes into the command as it is, so it can
    // carry further options, as the P-256 call does.
    std::string MakeKey(const std::string& name, const std::string& algorithm = "ed25519") const {
        const std::string command = "openssl genpkey -algorithm " + algorithm + " -out " + Path(name) + " 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        const auto bytes = Platform::FileSystem::ReadAllBytes(Path(name));
        return {bytes.begin(), bytes.end()};
    }
    // The stream is a temporary that is destroyed at the end of the statement, which flushes and
    // closes the file before the next openssl command reads it. Binary mode keeps the bytes
    // unchanged.
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Vorex::Testing::TempFolder m_dir;
};

TEST_F(SignatureUtilTest, OpensslChecksWhatWeSignAndWeCheckWhatOpensslSigns) {
    const std::string key = MakeKey("key.pem");
    const auto message = ToBytes(R"({"version":"2","files":[]})");
    const auto signature = SignatureUtil::SignEd25519(message, key);
    // Must stop the test on failure, since the optional is dereferenced below.
    ASSERT_TRUE(signature);
    ASSERT_EQ(signature->size(), SignatureUtil::SignatureLength);
    // The public key is derived from the private PEM by the class under test, so openssl's
    // acceptance below confirms this derivation as well as the signature.
    const std::string publicKey = SignatureUtil::PublicKeyPem(key);
    Write("message", message);
    Write("message.sig", *signature);
    Write("public.pem", ToBytes(publicKey));
    // Ed25519 takes the whole message rather than a digest made beforehand, hence -rawin. The exit
    // status carries the verdict: 0 means the signature matched.
    const std::string verify = "openssl pkeyutl -verify -pubin -inkey " + Path("public.pem") + " -rawin -in " +
                               Path("message") + " -sigfile " + Path("message.sig") + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(verify.c_str()), 0);

    const std::string sign = "openssl pkeyutl -sign -inkey " + Path("key.pem") + " -rawin -in " + Path("message") +
                             " -out " + Path("openssl.sig") + " 2>/dev/null";
    // Without this file the read below has nothing to check, so a failure ends the test here.
    ASSERT_EQ(std::system(sign.c_str()), 0);
    EXPECT_TRUE(
        SignatureUtil::VerifyEd25519(message, Platform::FileSystem::ReadAllBytes(Path("openssl.sig")), publicKey));
}

TEST_F(SignatureUtilTest, RefusesOtherMessagesKeysAndShapes) {
    const std::string key = MakeKey("key.pem");
    const std::string publicKey = SignatureUtil::PublicKeyPem(key);
    const auto message = ToBytes("manifest");
    const auto signature = *SignatureUtil::SignEd25519(message, key);

    // The accepted case comes first; each refusal below then changes one input of a combination
    // known to work.
    EXPECT_TRUE(SignatureUtil::VerifyEd25519(message, signature, publicKey));
    EXPECT_FALSE(SignatureUtil::VerifyEd25519(ToBytes("manifesT"), signature, publicKey));
    auto flipped = signature;
    // Flips the lowest bit of one byte. The length stays right, so the refusal can't come from a
    // size check, unlike the next case, which drops the last byte.
    flipped[10] ^= 1;
    EXPECT_FALSE(SignatureUtil::VerifyEd25519(message, flipped, publicKey));
    EXPECT_FALSE(SignatureUtil::VerifyEd25519(
        message, std::vector<std::uint8_t>(signature.begin(), signature.end() - 1), publicKey));
    // A well-formed Ed25519 key that simply isn't the signer's.
    const std::string otherPublic = SignatureUtil::PublicKeyPem(MakeKey("other.pem"));
    EXPECT_FALSE(SignatureUtil::VerifyEd25519(message, signature, otherPublic));
    EXPECT_FALSE(SignatureUtil::VerifyEd25519(message, signature, "not a key"));
    // A private key where the public one belongs, and a key of another algorithm, are no Ed25519 public keys.
    EXPECT_FALSE(SignatureUtil::VerifyEd25519(message, signature, key));
    const std::string ecKey = MakeKey("ec.pem", "EC -pkeyopt ec_paramgen_curve:P-256");
    EXPECT_FALSE(SignatureUtil::SignEd25519(message, ecKey));
    // An unsuitable key is reported as empty text, which the next check passes on as the public
    // key.
    EXPECT_TRUE(SignatureUtil::PublicKeyPem(ecKey).empty());
    EXPECT_FALSE(SignatureUtil::VerifyEd25519(message, signature, SignatureUtil::PublicKeyPem(ecKey)));
}

// The one-line form the tools write is read directly, every other form through OpenSSL's reader: the forms of one
// key must all check, and a key of another algorithm in the same shape must not.
TEST_F(SignatureUtilTest, PublicKeyFormsAgree) {
    const std::string key = MakeKey("key.pem");
    const std::string publicKey = SignatureUtil::PublicKeyPem(key);
    const auto message = ToBytes("manifest");
    const auto signature = *SignatureUtil::SignEd25519(message, key);
    std::string crlf;
    for (char c : publicKey)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // In order: the text as produced, without its last character (the final newline), with CRLF
    // line ends, and with text ahead of the PEM header.
    const std::string forms[] = {publicKey, publicKey.substr(0, publicKey.size() - 1), crlf,
                                 "a comment line\n" + publicKey};
    for (const std::string& form : forms)
        EXPECT_TRUE(SignatureUtil::VerifyEd25519(message, signature, form)) << form;

    // The returned private key isn't needed; openssl reads the file to write the public half.
    MakeKey("x.pem", "x25519");
    const std::string pubout = "openssl pkey -in " + Path("x.pem") + " -pubout -out " + Path("x.pub") + " 2>/dev/null";
    ASSERT_EQ(std::system(pubout.c_str()), 0);
    const auto x25519 = Platform::FileSystem::ReadAllBytes(Path("x.pub"));
    const std::string x25519Public(x25519.begin(), x25519.end());
    // X25519 and Ed25519 public keys both encode to 44 bytes, 60 base64 characters, and differ in
    // the algorithm identifier and key bytes. Equal sizes prove that the refusal below can't rest
    // on length alone.
    ASSERT_EQ(x25519Public.size(), publicKey.size());
    EXPECT_FALSE(SignatureUtil::VerifyEd25519(message, signature, x25519Public));
}

} // namespace
} // namespace Vorex::Core
