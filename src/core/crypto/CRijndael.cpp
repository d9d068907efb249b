/*
 * Implements Rijndael for 16-, 24- and 32-byte keys and blocks, using lookup tables computed at
 * compile time. SetKey must come first: it checks the sizes, expands the key into an encryption
 * schedule and a reversed, InvMixColumns-adjusted decryption schedule, and resets the chaining
 * block. Until then every block or buffer call throws CRijndaelError. 16-byte blocks run through
 * unrolled functions, and other sizes through a template on the block's word count. The buffer
 * calls run ECB, CBC or CFB over a whole number of blocks, carrying the chaining block from one
 * call to the next. The destructor wipes the schedules and chaining blocks.
 */
#include "core/crypto/CRijndael.h"

#include "core/crypto/SecureWipe.h"

#include <bit>
#include <cstring>

namespace cofferly {

namespace {

// The standard Rijndael tables, built at compile time from the field arithmetic rather than typed
// in, so a wrong digit cannot hide in them.
struct Tables {
    // S is SubBytes and Si its inverse, so Si[S[x]] == x for every byte.
    std::uint8_t S[256];
    std::uint8_t Si[256];
    // SubBytes and MixColumns combined; table k is the first rotated right by 8k bits.
    std::uint32_t Te[4][256];
    // InvSubBytes and InvMixColumns combined, rotated the same way.
    std::uint32_t Td[4][256];
    // InvMixColumns alone, for turning encryption round keys into decryption ones.
    std::uint32_t U[4][256];
    // Successive powers of x, enough for a 4-word key filling 15 rounds of 8-word blocks.
    std::uint8_t rcon[30];
};

// Multiplies by x in the Rijndael field: when the top bit shifts out, 0x1B reduces the result. For
// example, XTime(0x80) gives 0x100 ^ 0x1B, truncated to 0x1B.
constexpr std::uint8_t XTime(std::uint8_t a) {
    return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) != 0 ? 0x1B : 0x00));
}

// Shift-and-add multiplication: each set bit of b adds the matching doubling of a. Mul(a, 3) is
// therefore a ^ XTime(a).
constexpr std::uint8_t Mul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    while (b != 0) {
        if ((b & 1) != 0) {
            product ^= a;
        }
        a = XTime(a);
        b >>= 1;
    }
    return product;
}

// b3 becomes the most significant byte, that is, the first byte of a column in memory.
constexpr std::uint32_t Word(std::uint8_t b3, std::uint8_t b2, std::uint8_t b1, std::uint8_t b0) {
    return (std::uint32_t{b3} << 24) | (std::uint32_t{b2} << 16) | (std::uint32_t{b1} << 8) | b0;
}

// 0x11223344 becomes 0x44112233.
constexpr std::uint32_t RotateRight8(std::uint32_t w) {
    return (w >> 8) | (w << 24);
}

constexpr Tables MakeTables() {
    Tables t{};
    // Logarithms to the generator 03 give the multiplicative inverses.
    std::uint8_t exp[256] = {};
    std::uint8_t log[256] = {};
    // 3 generates all 255 non-zero elements, so exp and log are each other's inverse over them.
    std::uint8_t power = 1;
    for (int i = 0; i < 255; ++i) {
        exp[i] = power;
        log[power] = static_cast<std::uint8_t>(i);
        power = Mul(power, 3);
    }
    for (int x = 0; x < 256; ++x) {
        // log[x] + (255 - log[x]) is 255, which is 0 modulo 255, so the product of x and inverse
        // is exp[0] = 1. Zero has no inverse and is taken as 0.
        const std::uint8_t inverse = x == 0 ? 0 : exp[(255 - log[x]) % 255];
        std::uint8_t s = inverse;
        // The cast drops the bits that inverse << shift carries past bit 7, so each term is a
        // rotation left by shift bits. XOR-ing the four rotations and the constant 0x63 is the
        // Rijndael affine step.
        for (int shift = 1; shift <= 4; ++shift) {
            s ^= static_cast<std::uint8_t>((inverse << shift) | (inverse >> (8 - shift)));
        }
        s ^= 0x63;
        t.S[x] = s;
        t.Si[s] = static_cast<std::uint8_t>(x);
    }
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t s = t.S[x];
        const std::uint8_t si = t.Si[x];
        const std::uint8_t b = static_cast<std::uint8_t>(x);
        // Te is one MixColumns column, 02 01 01 03, applied to the substituted byte. Td is the
        // inverse column, 0E 09 0D 0B, applied to the inverse-substituted byte.
        std::uint32_t te = Word(Mul(s, 2), s, s, Mul(s, 3));
        std::uint32_t td = Word(Mul(si, 14), Mul(si, 9), Mul(si, 13), Mul(si, 11));
        // U uses the same inverse coefficients on the plain byte, with no substitution, so four
        // lookups give InvMixColumns of a key word.
        std::uint32_t u = Word(Mul(b, 14), Mul(b, 9), Mul(b, 13), Mul(b, 11));
        for (int k = 0; k < 4; ++k) {
            t.Te[k][x] = te;
            t.Td[k][x] = td;
            t.U[k][x] = u;
            te = RotateRight8(te);
            td = RotateRight8(td);
            u = RotateRight8(u);
        }
    }
    // rcon starts at 1 and doubles in the field at each step.
    std::uint8_t r = 1;
    for (std::uint8_t& constant : t.rcon) {
        constant = r;
        r = XTime(r);
    }
    return t;
}

alignas(64) constexpr Tables kTables = MakeTables();

// These check a few generated entries against the standard tables, so a mistake in MakeTables
// fails the build instead of the cipher.
static_assert(kTables.S[0x00] == 0x63 && kTables.S[0x53] == 0xED && kTables.Si[0x63] == 0x00);
static_assert(kTables.rcon[8] == 0x1B && kTables.rcon[9] == 0x36 && kTables.rcon[29] == 0x91);

// Short names for the table rows keep the round expressions readable.
constexpr const std::uint32_t* Te0 = kTables.Te[0];
constexpr const std::uint32_t* Te1 = kTables.Te[1];
constexpr const std::uint32_t* Te2 = kTables.Te[2];
constexpr const std::uint32_t* Te3 = kTables.Te[3];
constexpr const std::uint32_t* Td0 = kTables.Td[0];
constexpr const std::uint32_t* Td1 = kTables.Td[1];
constexpr const std::uint32_t* Td2 = kTables.Td[2];
constexpr const std::uint32_t* Td3 = kTables.Td[3];
constexpr const std::uint8_t* S = kTables.S;
constexpr const std::uint8_t* Si = kTables.Si;

using RoundKeys = std::uint32_t[CRijndael::kMaxBlockWords];

// The cipher's state words are big-endian: byte 4c is the most significant byte of word c.
inline std::uint32_t LoadWord(const unsigned char* p) {
    // memcpy reads four bytes at any alignment. The swap makes bytes 01 02 03 04 read as
    // 0x01020304 on either byte order.
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::little) {
        w = __builtin_bswap32(w);
    }
    return w;
}

inline void StoreWord(unsigned char* p, std::uint32_t w) {
    if constexpr (std::endian::native == std::endian::little) {
        w = __builtin_bswap32(w);
    }
    std::memcpy(p, &w, sizeof w);
}

// B3 is row 0 of a column and B0 is row 3.
inline std::uint32_t B3(std::uint32_t w) {
    return w >> 24;
}
inline std::uint32_t B2(std::uint32_t w) {
    return (w >> 16) & 0xFF;
}
inline std::uint32_t B1(std::uint32_t w) {
    return (w >> 8) & 0xFF;
}
inline std::uint32_t B0(std::uint32_t w) {
    return w & 0xFF;
}

// The 16-byte block with its four columns unrolled and the state in locals: ShiftRows is folded
// into which column each table lookup reads (offsets 1, 2, 3).
inline void Encrypt16(const RoundKeys* ke, int rounds, const unsigned char* in,
                      unsigned char* out) {
    // The first AddRoundKey. Round key 0 of an encryption schedule is the key itself.
    std::uint32_t s0 = LoadWord(in) ^ ke[0][0];
    std::uint32_t s1 = LoadWord(in + 4) ^ ke[0][1];
    std::uint32_t s2 = LoadWord(in + 8) ^ ke[0][2];
    std::uint32_t s3 = LoadWord(in + 12) ^ ke[0][3];
    // Full rounds 1 to rounds - 1 each combine SubBytes, ShiftRows, MixColumns and AddRoundKey
    // through the Te lookups.
    for (int r = 1; r < rounds; ++r) {
        const std::uint32_t t0 = Te0[B3(s0)] ^ Te1[B2(s1)] ^ Te2[B1(s2)] ^ Te3[B0(s3)] ^ ke[r][0];
        const std::uint32_t t1 = Te0[B3(s1)] ^ Te1[B2(s2)] ^ Te2[B1(s3)] ^ Te3[B0(s0)] ^ ke[r][1];
        const std::uint32_t t2 = Te0[B3(s2)] ^ Te1[B2(s3)] ^ Te2[B1(s0)] ^ Te3[B0(s1)] ^ ke[r][2];
        const std::uint32_t t3 = Te0[B3(s3)] ^ Te1[B2(s0)] ^ Te2[B1(s1)] ^ Te3[B0(s2)] ^ ke[r][3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    // The last round has no MixColumns, so it uses S alone before the final round key.
    const RoundKeys& last = ke[rounds];
    StoreWord(out, Word(S[B3(s0)], S[B2(s1)], S[B1(s2)], S[B0(s3)]) ^ last[0]);
    StoreWord(out + 4, Word(S[B3(s1)], S[B2(s2)], S[B1(s3)], S[B0(s0)]) ^ last[1]);
    StoreWord(out + 8, Word(S[B3(s2)], S[B2(s3)], S[B1(s0)], S[B0(s1)]) ^ last[2]);
    StoreWord(out + 12, Word(S[B3(s3)], S[B2(s0)], S[B1(s1)], S[B0(s2)]) ^ last[3]);
}

// Inverse offsets 3, 2, 1 for the 16-byte block.
inline void Decrypt16(const RoundKeys* kd, int rounds, const unsigned char* in,
                      unsigned char* out) {
    // kd holds the rounds in reverse order, so kd[0] is the last encryption round key.
    std::uint32_t s0 = LoadWord(in) ^ kd[0][0];
    std::uint32_t s1 = LoadWord(in + 4) ^ kd[0][1];
    std::uint32_t s2 = LoadWord(in + 8) ^ kd[0][2];
    std::uint32_t s3 = LoadWord(in + 12) ^ kd[0][3];
    for (int r = 1; r < rounds; ++r) {
        const std::uint32_t t0 = Td0[B3(s0)] ^ Td1[B2(s3)] ^ Td2[B1(s2)] ^ Td3[B0(s1)] ^ kd[r][0];
        const std::uint32_t t1 = Td0[B3(s1)] ^ Td1[B2(s0)] ^ Td2[B1(s3)] ^ Td3[B0(s2)] ^ kd[r][1];
        const std::uint32_t t2 = Td0[B3(s2)] ^ Td1[B2(s1)] ^ Td2[B1(s0)] ^ Td3[B0(s3)] ^ kd[r][2];
        const std::uint32_t t3 = Td0[B3(s3)] ^ Td1[B2(s2)] ^ Td2[B1(s1)] ^ Td3[B0(s0)] ^ kd[r][3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    const RoundKeys& last = kd[rounds];
    StoreWord(out, Word(Si[B3(s0)], Si[B2(s3)], Si[B1(s2)], Si[B0(s1)]) ^ last[0]);
    StoreWord(out + 4, Word(Si[B3(s1)], Si[B2(s0)], Si[B1(s3)], Si[B0(s2)]) ^ last[1]);
    StoreWord(out + 8, Word(Si[B3(s2)], Si[B2(s1)], Si[B1(s0)], Si[B0(s3)]) ^ last[2]);
    StoreWord(out + 12, Word(Si[B3(s3)], Si[B2(s2)], Si[B1(s1)], Si[B0(s0)]) ^ last[3]);
}

// ShiftRows offsets of rows 1..3 for Nb block words; 32-byte blocks shift rows 2 and 3 further.
template <int Nb> constexpr int kShift1 = 1;
// For Nb 4 or 6 the offsets are 1, 2, 3, and for Nb 8 they are 1, 3, 4.
template <int Nb> constexpr int kShift2 = Nb == 8 ? 3 : 2;
template <int Nb> constexpr int kShift3 = Nb == 8 ? 4 : 3;

// The rounds for any block size, column by column. With Nb fixed at compile time the column
// indices fold to constants.
template <int Nb>
void EncryptRounds(const RoundKeys* ke, int rounds, const unsigned char* in, unsigned char* out) {
    // Constant offsets let the compiler reduce (c + cN) % Nb to fixed indices.
    constexpr int c1 = kShift1<Nb>;
    constexpr int c2 = kShift2<Nb>;
    constexpr int c3 = kShift3<Nb>;
    std::uint32_t t[Nb];
    std::uint32_t a[Nb];
    for (int c = 0; c < Nb; ++c) {
        t[c] = LoadWord(in + 4 * c) ^ ke[0][c];
    }
    for (int r = 1; r < rounds; ++r) {
        for (int c = 0; c < Nb; ++c) {
            // Column c reads row r from column c + offset, wrapping. For Nb 4 and c 3, row 1 comes
            // from column 0, as t3 does in Encrypt16.
            a[c] = Te0[B3(t[c])] ^ Te1[B2(t[(c + c1) % Nb])] ^ Te2[B1(t[(c + c2) % Nb])] ^
                   Te3[B0(t[(c + c3) % Nb])] ^ ke[r][c];
        }
        // The new state goes into a and is copied back only after every column is done, because
        // each column reads three other columns of the old state.
        std::memcpy(t, a, sizeof t);
    }
    for (int c = 0; c < Nb; ++c) {
        const std::uint32_t w = Word(S[B3(t[c])], S[B2(t[(c + c1) % Nb])], S[B1(t[(c + c2) % Nb])],
                                     S[B0(t[(c + c3) % Nb])]);
        StoreWord(out + 4 * c, w ^ ke[rounds][c]);
    }
}

// Decryption shifts the other way: offsets Nb - C1, Nb - C2, Nb - C3.
template <int Nb>
void DecryptRounds(const RoundKeys* kd, int rounds, const unsigned char* in, unsigned char* out) {
    // For Nb 4 the offsets become 3, 2, 1, and for Nb 8 they become 7, 5, 4.
    constexpr int c1 = Nb - kShift1<Nb>;
    constexpr int c2 = Nb - kShift2<Nb>;
    constexpr int c3 = Nb - kShift3<Nb>;
    std::uint32_t t[Nb];
    std::uint32_t a[Nb];
    for (int c = 0; c < Nb; ++c) {
        t[c] = LoadWord(in + 4 * c) ^ kd[0][c];
    }
    for (int r = 1; r < rounds; ++r) {
        for (int c = 0; c < Nb; ++c) {
            a[c] = Td0[B3(t[c])] ^ Td1[B2(t[(c + c1) % Nb])] ^ Td2[B1(t[(c + c2) % Nb])] ^
                   Td3[B0(t[(c + c3) % Nb])] ^ kd[r][c];
        }
        std::memcpy(t, a, sizeof t);
    }
    for (int c = 0; c < Nb; ++c) {
        const std::uint32_t w = Word(Si[B3(t[c])], Si[B2(t[(c + c1) % Nb])],
                                     Si[B1(t[(c + c2) % Nb])], Si[B0(t[(c + c3) % Nb])]);
        StoreWord(out + 4 * c, w ^ kd[rounds][c]);
    }
}

// Rounds for key length and block size in bytes: the larger of the two in words, plus six.
int RoundsFor(int keyLength, int blockSize) {
    // Examples: a 16-byte key and block give 10 rounds, a 24-byte key with a 16-byte block gives
    // 12, and 32 bytes of either give 14.
    return (keyLength > blockSize ? keyLength : blockSize) / 4 + 6;
}

// size must not exceed either buffer. Callers pass the block size.
void XorBlock(unsigned char* target, const unsigned char* other, int size) {
    for (int i = 0; i < size; ++i) {
        target[i] ^= other[i];
    }
}

} // namespace

// The all-zero chaining block, used when SetKey gets a null chain.
const unsigned char CRijndael::sm_chain0[CRijndael::kMaxBlockSize] = {};

// Wiping the schedules and chaining blocks before the memory is released keeps key material from
// outliving the object.
CRijndael::~CRijndael() {
    SecureWipe(m_Ke, sizeof m_Ke);
    SecureWipe(m_Kd, sizeof m_Kd);
    SecureWipe(m_chain0, sizeof m_chain0);
    SecureWipe(m_chain, sizeof m_chain);
    m_bKeyInit = false;
}

void CRijndael::SetKey(const unsigned char* key, const unsigned char* chain, int keyLength,
                       int blockSize) {
    // All checks run before any member changes, so a refused key leaves the earlier key and state
    // in place.
    if (key == nullptr) {
        throw CRijndaelError("Empty key");
    }
    if (keyLength != 16 && keyLength != 24 && keyLength != 32) {
        throw CRijndaelError("Incorrect key length");
    }
    if (blockSize != 16 && blockSize != 24 && blockSize != 32) {
        throw CRijndaelError("Incorrect block length");
    }
    // A null chain starts from all zeros.
    if (chain == nullptr) {
        chain = sm_chain0;
    }

    m_keyLength = keyLength;
    m_blockSize = blockSize;
    // Clearing m_chain0 first leaves zeros beyond a shorter block. Copying it into m_chain means a
    // new key always restarts CBC and CFB chaining.
    std::memset(m_chain0, 0, sizeof m_chain0);
    std::memcpy(m_chain0, chain, static_cast<std::size_t>(blockSize));
    std::memcpy(m_chain, m_chain0, sizeof m_chain);
    m_rounds = RoundsFor(keyLength, blockSize);

    // Clearing everything, not only the rows in use, also drops a longer earlier schedule.
    std::memset(m_Ke, 0, sizeof m_Ke);
    // The schedule holds (rounds + 1) round keys of Nb words each.
    std::memset(m_Kd, 0, sizeof m_Kd);

    const int blockWords = blockSize / 4;
    const int keyWords = keyLength / 4;
    // Examples: a 16-byte key and block need 11 * 4 = 44 words, and 24 and 24 need 13 * 6 = 78.
    const int roundKeyWords = (m_rounds + 1) * blockWords;
    std::uint32_t tk[kMaxKeyWords];
    // tk holds the current group of key-length words. Its first group is the key itself.
    for (int i = 0; i < keyWords; ++i) {
        tk[i] = LoadWord(key + 4 * i);
    }

    // Word t of the expanded key is round key t / Nb, column t % Nb; decryption takes the rounds
    // in reverse order.
    int t = 0;
    // Writes the current group to both schedules and stops as soon as enough words exist. A
    // 24-byte key with 16-byte blocks needs 52 words, so the ninth group is only partly used.
    const auto emitGroup = [&] {
        for (int j = 0; j < keyWords && t < roundKeyWords; ++j, ++t) {
            m_Ke[t / blockWords][t % blockWords] = tk[j];
            // Encryption round r lands in decryption row m_rounds - r. With 10 rounds, word 0 goes
            // to Ke[0][0] and to Kd[10][0].
            m_Kd[m_rounds - t / blockWords][t % blockWords] = tk[j];
        }
    };
    emitGroup();
    int rconIndex = 0;
    while (t < roundKeyWords) {
        // The byte order B2, B1, B0, B3 rotates the last word left by one byte while substituting
        // it. The round constant then goes into its top byte, one constant per group.
        const std::uint32_t last = tk[keyWords - 1];
        tk[0] ^= Word(S[B2(last)], S[B1(last)], S[B0(last)], S[B3(last)]) ^
                 (std::uint32_t{kTables.rcon[rconIndex++]} << 24);
        // Outside 8-word keys, each further word is XOR-ed with the word before it, already
        // updated.
        if (keyWords != 8) {
            for (int i = 1; i < keyWords; ++i) {
                tk[i] ^= tk[i - 1];
            }
        } else {
            for (int i = 1; i < keyWords / 2; ++i) {
                tk[i] ^= tk[i - 1];
            }
            // With 8-word keys the middle word also passes through S, with no rotation, before the
            // second half is chained.
            const std::uint32_t middle = tk[keyWords / 2 - 1];
            tk[keyWords / 2] ^= Word(S[B3(middle)], S[B2(middle)], S[B1(middle)], S[B0(middle)]);
            for (int i = keyWords / 2 + 1; i < keyWords; ++i) {
                tk[i] ^= tk[i - 1];
            }
        }
        emitGroup();
    }
    // tk held raw key words, so it is wiped before return.
    SecureWipe(tk, sizeof tk);

    // The equivalent inverse cipher wants InvMixColumns applied to the inner decryption rounds.
    for (int r = 1; r < m_rounds; ++r) {
        // Rounds 0 and m_rounds stay unchanged, because the first and last decryption steps have
        // no InvMixColumns.
        for (int c = 0; c < blockWords; ++c) {
            const std::uint32_t w = m_Kd[r][c];
            // Four U lookups, one per byte position, XOR together to InvMixColumns of the whole
            // word.
            m_Kd[r][c] = kTables.U[0][B3(w)] ^ kTables.U[1][B2(w)] ^ kTables.U[2][B1(w)] ^
                         kTables.U[3][B0(w)];
        }
    }
    m_bKeyInit = true;
}

// Every block and buffer call checks this first, so nothing is computed with an empty schedule.
void CRijndael::RequireKey() const {
    if (!m_bKeyInit) {
        throw CRijndaelError("Object not Initialized");
    }
}

// A zero length is refused too. Both buffer calls check before writing any output, so a refused
// buffer leaves the result untouched.
void CRijndael::CheckBufferLength(std::size_t length) const {
    if (length == 0 || length % static_cast<std::size_t>(m_blockSize) != 0) {
        throw CRijndaelError("Data not multiple of Block Size");
    }
}

// SetKey allows only 16, 24 or 32, so default here always means a 32-byte block.
void CRijndael::EncryptGeneral(const unsigned char* in, unsigned char* result) const {
    switch (m_blockSize) {
    case 16:
        EncryptRounds<4>(m_Ke, m_rounds, in, result);
        break;
    case 24:
        EncryptRounds<6>(m_Ke, m_rounds, in, result);
        break;
    // Reached only with a 32-byte block.
    default:
        EncryptRounds<8>(m_Ke, m_rounds, in, result);
        break;
    }
}

void CRijndael::DecryptGeneral(const unsigned char* in, unsigned char* result) const {
    switch (m_blockSize) {
    case 16:
        DecryptRounds<4>(m_Kd, m_rounds, in, result);
        break;
    case 24:
        DecryptRounds<6>(m_Kd, m_rounds, in, result);
        break;
    default:
        DecryptRounds<8>(m_Kd, m_rounds, in, result);
        break;
    }
}

void CRijndael::EncryptBlock(const unsigned char* in, unsigned char* result) const {
    RequireKey();
    // 16-byte blocks take the unrolled path; the others dispatch on block size.
    if (m_blockSize == 16) {
        Encrypt16(m_Ke, m_rounds, in, result);
    } else {
        EncryptGeneral(in, result);
    }
}

void CRijndael::DecryptBlock(const unsigned char* in, unsigned char* result) const {
    RequireKey();
    if (m_blockSize == 16) {
        Decrypt16(m_Kd, m_rounds, in, result);
    } else {
        DecryptGeneral(in, result);
    }
}

void CRijndael::EncryptBuffer(const unsigned char* in, unsigned char* result, std::size_t length,
                              int mode) {
    // Any mode other than CBC or CFB runs as ECB. CBC and CFB continue from m_chain as left by the
    // last call or by SetKey.
    RequireKey();
    CheckBufferLength(length);
    const std::size_t size = static_cast<std::size_t>(m_blockSize);
    const std::size_t blocks = length / size;
    // Inputs are copied before the output is written, so result may alias in.
    unsigned char block[kMaxBlockSize];
    // Each CBC and CFB block depends on the one before it, so the blocks run in order.
    switch (mode) {
    case CBC:
        for (std::size_t i = 0; i < blocks; ++i, in += size, result += size) {
            // CBC: chain ^= plain, then the chain is encrypted into result, and that ciphertext
            // becomes the next chain.
            XorBlock(m_chain, in, m_blockSize);
            EncryptBlock(m_chain, result);
            std::memcpy(m_chain, result, size);
        }
        break;
    case CFB:
        for (std::size_t i = 0; i < blocks; ++i, in += size, result += size) {
            // CFB: the encrypted chain is the keystream. Its XOR with the plain block is both the
            // output and the next chain.
            EncryptBlock(m_chain, block);
            XorBlock(block, in, m_blockSize);
            std::memcpy(result, block, size);
            std::memcpy(m_chain, block, size);
        }
        break;
    // ECB: every block stands alone and m_chain is not touched.
    default:
        if (m_blockSize == 16) {
            for (std::size_t i = 0; i < blocks; ++i, in += 16, result += 16) {
                Encrypt16(m_Ke, m_rounds, in, result);
            }
        } else {
            for (std::size_t i = 0; i < blocks; ++i, in += size, result += size) {
                EncryptGeneral(in, result);
            }
        }
        break;
    }
}

void CRijndael::DecryptBuffer(const unsigned char* in, unsigned char* result, std::size_t length,
                              int mode) {
    RequireKey();
    CheckBufferLength(length);
    const std::size_t size = static_cast<std::size_t>(m_blockSize);
    const std::size_t blocks = length / size;
    // Inputs are copied before the output is written, so result may alias in.
    unsigned char saved[kMaxBlockSize];
    unsigned char block[kMaxBlockSize];
    switch (mode) {
    case CBC:
        for (std::size_t i = 0; i < blocks; ++i, in += size, result += size) {
            // The ciphertext is kept in saved before result is written, because it becomes the
            // next chain even when result aliases in.
            std::memcpy(saved, in, size);
            DecryptBlock(saved, block);
            XorBlock(block, m_chain, m_blockSize);
            std::memcpy(result, block, size);
            std::memcpy(m_chain, saved, size);
        }
        break;
    case CFB:
        for (std::size_t i = 0; i < blocks; ++i, in += size, result += size) {
            std::memcpy(saved, in, size);
            // CFB decryption uses the forward cipher, because it only regenerates the keystream
            // from the previous ciphertext.
            EncryptBlock(m_chain, block);
            XorBlock(block, saved, m_blockSize);
            std::memcpy(result, block, size);
            std::memcpy(m_chain, saved, size);
        }
        break;
    default:
        if (m_blockSize == 16) {
            for (std::size_t i = 0; i < blocks; ++i, in += 16, result += 16) {
                Decrypt16(m_Kd, m_rounds, in, result);
            }
        } else {
            for (std::size_t i = 0; i < blocks; ++i, in += size, result += size) {
                DecryptGeneral(in, result);
            }
        }
        break;
    }
    // block held decrypted plain bytes in CBC and CFB, so it is wiped before return.
    SecureWipe(block, sizeof block);
}

namespace rijndael_testing {

// These reach the general rounds for any block size, including the 16-byte blocks that
// EncryptBlock and DecryptBlock send to the unrolled path, so the two paths can be compared. They
// check the key the same way.
void EncryptGeneral(const CRijndael& cipher, const unsigned char* in, unsigned char* result) {
    cipher.RequireKey();
    cipher.EncryptGeneral(in, result);
}

void DecryptGeneral(const CRijndael& cipher, const unsigned char* in, unsigned char* result) {
    cipher.RequireKey();
    cipher.DecryptGeneral(in, result);
}

} // namespace rijndael_testing

} // namespace cofferly
