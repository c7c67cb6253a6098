#pragma once

#include <string>

#include "nuvex-engine/media/hls/decrypt.hpp"

namespace nuvex::engine::media::test {

// AES-128-CBC encryption through OpenSSL, with PKCS#7 padding or without it (then the text must
// be whole blocks): the bytes an HLS server would serve.
std::string aes_128_cbc_encrypt(const AesKey& key, const Iv& iv, const std::string& plain, bool pad = true);

}  // namespace nuvex::engine::media::test
