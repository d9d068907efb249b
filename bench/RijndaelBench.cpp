// Throughput of the Rijndael ECB buffer path for each block size, next to OpenSSL's AES-128-ECB as
// the yardstick for the 16-byte path. scripts/run-bench runs this with and without AES-NI.
#include "core/crypto/CRijndael.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <memory>
#include <vector>

namespace {

// A multiple of 16, 24 and 32, small enough to stay in the first-level cache.
constexpr std::size_t kBufferSize = 24 * 1024;

// The bytes are fixed, not random: each is i*131+7 cut to eight bits, so i=2 gives 269, which is
// stored as 13. The same filler makes the key and the input, so every run encrypts identical data.
std::vector<unsigned char> Filler(std::size_t size) {
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>(i * 131 + 7);
    }
    return bytes;
}

void RijndaelEcbEncrypt(benchmark::State& state) {
    // The argument is the block size in bytes, 16, 24 or 32. kBufferSize divides evenly by each of
    // them, into 1536, 1024 or 768 blocks, so ECB covers the buffer in whole blocks.
    const int blockSize = static_cast<int>(state.range(0));
    const auto key = Filler(16);
    const auto in = Filler(kBufferSize);
    std::vector<unsigned char> out(kBufferSize);
    cofferly::CRijndael cipher;
    cipher.SetKey(key.data(), cofferly::CRijndael::sm_chain0, 16, blockSize);
    for (auto _ : state) {
        cipher.EncryptBuffer(in.data(), out.data(), kBufferSize, cofferly::CRijndael::ECB);
        benchmark::DoNotOptimize(out.data());
        // These make the written output count as used, so the compiler cannot drop the cipher
        // call.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBufferSize);
}
BENCHMARK(RijndaelEcbEncrypt)->Arg(16)->Arg(24)->Arg(32);

void RijndaelEcbDecrypt(benchmark::State& state) {
    const auto key = Filler(16);
    const auto in = Filler(kBufferSize);
    std::vector<unsigned char> out(kBufferSize);
    cofferly::CRijndael cipher;
    // Decryption is measured with 16-byte blocks only.
    cipher.SetKey(key.data(), cofferly::CRijndael::sm_chain0, 16, 16);
    for (auto _ : state) {
        cipher.DecryptBuffer(in.data(), out.data(), kBufferSize, cofferly::CRijndael::ECB);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBufferSize);
}
BENCHMARK(RijndaelEcbDecrypt);

void OpenSslAes128EcbEncrypt(benchmark::State& state) {
    const auto key = Filler(16);
    const auto in = Filler(kBufferSize);
    std::vector<unsigned char> out(kBufferSize);
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
        EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
        state.SkipWithError("OpenSSL refused AES-128-ECB");
        return;
    }
    for (auto _ : state) {
        int written = 0;
        EVP_EncryptUpdate(context.get(), out.data(), &written, in.data(),
                          static_cast<int>(kBufferSize));
        benchmark::DoNotOptimize(written);
        benchmark::ClobberMemory();
    }
    // Each round counts kBufferSize bytes, so this rate can be compared directly with the Rijndael
    // runs.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBufferSize);
}
BENCHMARK(OpenSslAes128EcbEncrypt);

} // namespace

BENCHMARK_MAIN();
