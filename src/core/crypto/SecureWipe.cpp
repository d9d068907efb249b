#include "core/crypto/SecureWipe.h"

namespace cofferly {

void SecureWipe(void* data, std::size_t size) {
    if (data == nullptr) {
        return;
    }
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = 0;
    }
    // Tells the compiler the zeroed memory may be read, so the loop above must stay.
    asm volatile("" : : "r"(data) : "memory");
}

void SecureWipe(std::string& text) {
    // Growing to the capacity never reallocates, and brings the bytes left behind by earlier,
    // longer contents into range so they are wiped as well.
    text.resize(text.capacity());
    SecureWipe(text.data(), text.size());
    text.clear();
}

} // namespace cofferly
