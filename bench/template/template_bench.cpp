// Prints, from one run:
//   des_ecb_vs_openssl: R             our DES ECB throughput / OpenSSL's on one 64 KiB buffer
//   des_ede3_vs_openssl: R            the same for three-key triple DES
//   template_load_vs_jpeg_decode: R   time to load a template file with a 2 MB JPEG / time to
//                                     only decode that JPEG with libjpeg-turbo
// Each time is the best of several rounds of the thread's CPU time (so that other programs
// on a busy machine do not count), the two sides measured alternately.
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <turbojpeg.h>

#include <ctime>
#include <cstdio>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "template/Unit_Des.h"
#include "template/sample_template.h"
#include "template/template_file.h"

namespace {

double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double SecondsOf(const std::function<void()>& work, int repeat) {
  const double start = ThreadSeconds();
  for (int i = 0; i < repeat; ++i) work();
  return (ThreadSeconds() - start) / repeat;
}

// Best time per call of a and of b over `rounds` alternating rounds of `repeat` calls each.
std::pair<double, double> Compare(const std::function<void()>& a, const std::function<void()>& b,
                                  int rounds, int repeat) {
  double bestA = 1e30, bestB = 1e30;
  a();
  b();
  for (int r = 0; r < rounds; ++r) {
    bestA = std::min(bestA, SecondsOf(a, repeat));
    bestB = std::min(bestB, SecondsOf(b, repeat));
  }
  return {bestA, bestB};
}

volatile unsigned char sink;

double DesRatio(const char* cipherName, size_t keyLength) {
  std::mt19937 rng(7);
  std::string data(64 * 1024, '\0'), key(keyLength, '\0');
  for (char& c : data) c = static_cast<char>(rng());
  for (char& c : key) c = static_cast<char>(rng());

  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, cipherName, nullptr);
  if (cipher == nullptr) throw std::runtime_error(std::string("OpenSSL lacks ") + cipherName);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  std::vector<unsigned char> out(data.size() + 16);
  auto ours = [&] {
    const std::string c = pagina::DesEncryptString(data, key);
    sink = static_cast<unsigned char>(c[c.size() / 2]);
  };
  auto theirs = [&] {
    int len = 0, fin = 0;
    EVP_EncryptInit_ex(ctx, cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                       nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out.data(), &len, reinterpret_cast<const unsigned char*>(data.data()),
                      static_cast<int>(data.size()));
    EVP_EncryptFinal_ex(ctx, out.data() + len, &fin);
    sink = out[out.size() / 2];
  };
  // The peer must produce the same bytes, or the comparison means nothing.
  theirs();
  if (pagina::DesEncryptString(data, key) != std::string(out.begin(), out.begin() + 65536))
    throw std::runtime_error(std::string("our output differs from OpenSSL's ") + cipherName);
  const auto [tOurs, tTheirs] = Compare(ours, theirs, 15, keyLength == 24 ? 4 : 10);
  EVP_CIPHER_CTX_free(ctx);
  EVP_CIPHER_free(cipher);
  return tTheirs / tOurs;
}

double LoadRatio() {
  const std::vector<uint8_t> jpeg = pagina::SampleChequeJpeg(3000, 1000, 48, 95);
  const std::vector<uint8_t> file = pagina::BuildTemplateFile(pagina::SampleChequeTemplate(jpeg));
  std::fprintf(stderr, "template_bench: JPEG of %zu bytes\n", jpeg.size());
  tjhandle tj = tjInitDecompress();
  auto load = [&] {
    pagina::TTemplate t;
    pagina::LoadTemplateBytes(t, file, "");
    sink = t.Picture.Decoded().Pixels[0];
  };
  auto decode = [&] {
    int w = 0, h = 0, sub = 0, cs = 0;
    tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &w, &h, &sub, &cs);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (tjDecompress2(tj, jpeg.data(), jpeg.size(), pixels.data(), w, w * 4, h, TJPF_RGBX, 0) != 0)
      throw std::runtime_error("libjpeg-turbo cannot decode the sample");
    sink = pixels[0];
  };
  const auto [tLoad, tDecode] = Compare(load, decode, 9, 3);
  tjDestroy(tj);
  return tLoad / tDecode;
}

}  // namespace

int main() {
  try {
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
    if (legacy == nullptr) throw std::runtime_error("OpenSSL's legacy provider cannot be loaded");
    std::printf("des_ecb_vs_openssl: %.2f\n", DesRatio("DES-ECB", 8));
    std::printf("des_ede3_vs_openssl: %.2f\n", DesRatio("DES-EDE3-ECB", 24));
    std::printf("template_load_vs_jpeg_decode: %.2f\n", LoadRatio());
    OSSL_PROVIDER_unload(legacy);
    OSSL_PROVIDER_unload(standard);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "template_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
