// Floating literals and decimal text of SsFloatType.
#include <cstring>
#include <string>

#include "ToolUtil/ssvalue/SsBigNat.h"
#include "ToolUtil/ssvalue/SsFloatCore.h"
#include "ToolUtil/ssvalue/SsFloatType.h"
#include "ToolUtil/ssvalue/SsIntegerText.h"

using namespace ssfloat;

namespace {

constexpr std::int64_t kExponentLimit = 0x7FFFFFFF;  // exponent digits beyond it saturate

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text equals `pattern` (upper case), each letter given in upper or lower case.
bool MatchesWord(const char* text, const char* pattern) {
    for (; *pattern; ++text, ++pattern) {
        const char c = *pattern;
        const char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        if (*text != c && *text != lower) return false;
    }
    return *text == '\0';
}

// Reads an optional sign and decimal digits of an exponent. Answers the exponent, with
// `saturated` set when it went beyond 2^31 - 1 (the rest of the digits are skipped).
std::int64_t ReadExponent(const char*& p, bool& saturated) {
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    std::int64_t value = 0;
    saturated = false;
    for (; IsDigit(*p); ++p) {
        if (saturated) continue;
        value = value * 10 + (*p - '0');
        if (value > kExponentLimit) saturated = true;
    }
    return negative ? -value : value;
}

// A value too far from 1 to compute: a significand far beyond the format's largest exponent
// or below its smallest denormal, left to the rounding to the format (which gives infinity or
// the largest value, zero or the smallest denormal, by the rounding mode).
void MakeFarValue(const SsFloatType& type, Work& x, bool huge) {
    std::memset(x.s, 0, sizeof x.s);
    SigSetBit(x.s, kLead);
    const std::int64_t emax = type.MaxExponent();
    x.exp = huge ? kBias + emax + 8 : kBias - emax - std::int64_t(type.Precision()) - 8;
    RoundToFormat(type, x, true);
}

void SyntaxError(SsWord* v, const char* prefix, const char* literal) {
    Work x;
    MakeNaN(x);
    Store(v, x);
    const std::string text = std::string(prefix) + literal + "'";
    SsAbstractType::ReportError(v, text.c_str());
}

// Hexadecimal literal from "0x" on. Answers false on a syntax error.
bool ParseHex(const SsFloatType& type, const char* p, bool negative, Work& x) {
    p += 2;
    std::int64_t exponent = 0;  // binary exponent of the digits
    int filled = 0;             // significand bits taken, from the top of D1
    bool started = false, sticky = false, point = false;
    for (;; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        const int digit = HexDigit(*p);
        if (digit < 0) break;
        if (!started && digit == 0) {
            if (point) exponent -= 4;
            continue;
        }
        started = true;
        if (filled + 4 <= kLead + 1) {
            SigDeposit(x.s, U128(digit), kLead + 1 - filled - 4);
            filled += 4;
        } else {
            sticky |= digit != 0;
        }
        if (!point) exponent += 4;
    }
    bool saturated = false;
    std::int64_t binaryExponent = 0;
    if (*p == 'p' || *p == 'P') {
        ++p;
        binaryExponent = ReadExponent(p, saturated);
    }
    if (*p != '\0') return false;
    x.neg = negative;
    if (!started) return true;  // zero, whatever the exponent
    if (saturated) {
        MakeFarValue(type, x, binaryExponent > 0);
        return true;
    }
    // The digits read as 0.hhh… times 2^exponent.
    x.exp = kBias - 1 + exponent + binaryExponent;
    RoundToFormat(type, x, sticky);
    return true;
}

// Decimal literal. Answers false on a syntax error.
bool ParseDecimal(const SsFloatType& type, const char* p, bool negative, Work& x) {
    std::string digits;        // significant digits, leading zeros dropped
    std::int64_t scale = 0;    // value = digits * 10^scale
    for (; IsDigit(*p); ++p)
        if (!digits.empty() || *p != '0') digits += *p;
    if (*p == '.') {
        for (++p; IsDigit(*p); ++p) {
            if (!digits.empty() || *p != '0') digits += *p;
            --scale;
        }
    }
    bool saturated = false;
    std::int64_t exponent = 0;
    if (*p == 'e' || *p == 'E') {
        ++p;
        exponent = ReadExponent(p, saturated);
    }
    if (*p != '\0') return false;
    x.neg = negative;
    if (digits.empty()) return true;  // zero, whatever the exponent
    if (saturated) {
        MakeFarValue(type, x, exponent > 0);
        return true;
    }
    scale += exponent;

    // Digits beyond any that can decide the rounding only tell that the value lies above the
    // ones kept: every value and midpoint of the format has fewer significant digits.
    const std::size_t maxDigits = std::size_t(type.Precision() + type.MaxExponent() + 10);
    bool sticky = false;
    if (digits.size() > maxDigits) {
        sticky = digits.find_first_not_of('0', maxDigits) != std::string::npos;
        scale += std::int64_t(digits.size() - maxDigits);
        digits.resize(maxDigits);
    }

    // The value lies in [10^lead, 10^(lead+1)); far outside the format it need not be
    // computed (log10 2 < 0.302).
    const std::int64_t lead = scale + std::int64_t(digits.size()) - 1;
    const std::int64_t emax = type.MaxExponent();
    if (lead > (emax + 2) * 302 / 1000 + 2) {
        MakeFarValue(type, x, true);
        return true;
    }
    if (lead < -(emax + std::int64_t(type.Precision()) + 2) * 302 / 1000 - 2) {
        MakeFarValue(type, x, false);
        return true;
    }

    SsBigNat numerator, denominator(1);
    for (const char c : digits) numerator.MulSmall(10, std::uint32_t(c - '0'));
    if (scale >= 0) numerator.Mul(SsBigNat::PowerOfTen(unsigned(scale)));
    else denominator = SsBigNat::PowerOfTen(unsigned(-scale));
    // Scale so that the quotient has 144 bits (leading bit at 143 or 142).
    const std::int64_t shift =
        kLead - (std::int64_t(numerator.BitLength()) - std::int64_t(denominator.BitLength()));
    if (shift >= 0) numerator.ShiftLeft(unsigned(shift));
    else denominator.ShiftLeft(unsigned(-shift));
    const U128 high = [&] {
        // The quotient may have 145 bits; split off the bits above 128.
        SsBigNat top = denominator;
        top.ShiftLeft(128);
        SsBigNat rest = numerator;
        const U128 upper = rest.DivideSmallQuotient(top);
        numerator = rest;
        return upper;
    }();
    const U128 low = numerator.DivideSmallQuotient(denominator);
    SigDeposit(x.s, high, 128);
    SigDeposit(x.s, low, 0);
    sticky |= !numerator.IsZero();
    x.exp = kBias + kLead - shift;
    RoundToFormat(type, x, sticky);
    return true;
}

// Decimal digits of a finite non-zero value: `count` significant digits rounded to nearest
// with ties to even, and the decimal exponent of the first.
std::string DecimalDigits(const SsFloatType& type, const SsWord* v, int count,
                          std::int64_t& decimalExponent) {
    const int p = int(type.Precision());
    const Work x = Load(type, v);
    // value = m * 2^q
    const U128 m = SigExtract(x.s, kLead + 1 - p, p);
    const std::int64_t q = x.exp - kBias - (p - 1);
    const int bitLength = 128 - (int(std::uint64_t(m >> 64)) ? __builtin_clzll(std::uint64_t(m >> 64))
                                                               : 64 + __builtin_clzll(std::uint64_t(m)));
    std::int64_t lead = (bitLength - 1 + q) * 30103 / 100000;
    if (bitLength - 1 + q < 0) lead -= 1;
    const SsBigNat low = SsBigNat::PowerOfTen(unsigned(count - 1));
    const SsBigNat high = SsBigNat::PowerOfTen(unsigned(count));
    for (;;) {
        SsBigNat numerator(m), denominator(1);
        if (q >= 0) numerator.ShiftLeft(unsigned(q));
        else denominator.ShiftLeft(unsigned(-q));
        const std::int64_t k = count - 1 - lead;
        if (k >= 0) numerator.Mul(SsBigNat::PowerOfTen(unsigned(k)));
        else denominator.Mul(SsBigNat::PowerOfTen(unsigned(-k)));
        U128 digits = numerator.DivideSmallQuotient(denominator);
        const SsBigNat quotient(digits);
        if (quotient.Compare(high) >= 0) {
            ++lead;
            continue;
        }
        if (quotient.Compare(low) < 0) {
            --lead;
            continue;
        }
        numerator.ShiftLeft(1);
        const int half = numerator.Compare(denominator);
        if (half > 0 || (half == 0 && (digits & 1))) ++digits;
        if (SsBigNat(digits).Compare(high) == 0) {
            digits /= 10;
            ++lead;
        }
        std::string text;
        for (; digits != 0; digits /= 10) text.insert(text.begin(), char('0' + int(digits % 10)));
        decimalExponent = lead;
        return text;
    }
}

std::string DecimalText(const SsFloatType& type, const SsWord* v) {
    const bool negative = type.IsNegative(v);
    if (type.IsNaN(v)) return "0.NaN";
    if (type.IsInfinity(v)) return negative ? "-0.Infinity" : "0.Infinity";
    if (type.IsZero(v)) return negative ? "-0.0" : "0.0";

    // ceil(p log10 2) + 1 digits tell every value of the format apart.
    const int count = int((type.Precision() * 30103 + 99999) / 100000) + 1;
    std::int64_t exponent = 0;
    const std::string digits = DecimalDigits(type, v, count, exponent);
    std::string fraction = digits.substr(1);
    while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
    if (fraction.empty()) fraction = "0";
    std::string text = digits.substr(0, 1) + "." + fraction;
    if (exponent >= 1 && exponent <= 3 && text.size() < 5) {
        std::string all = digits.substr(0, 1) + (fraction == "0" ? "" : fraction);
        while (all.size() < std::size_t(exponent + 1)) all += '0';
        const std::string rest = all.substr(std::size_t(exponent + 1));
        text = all.substr(0, std::size_t(exponent + 1)) + "." + (rest.empty() ? "0" : rest);
    } else if (exponent != 0) {
        text += exponent > 0 ? "E+" : "E-";
        text += std::to_string(exponent > 0 ? exponent : -exponent);
    }
    return negative ? "-" + text : text;
}

}  // namespace

void SsFloatType::FromString(SsWord* v, const char* text) const {
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    Work x;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        if (!ParseHex(*this, p, negative, x)) {
            SyntaxError(v, "hex floating point syntax error: '", p);
            return;
        }
    } else if (MatchesWord(p, "NAN") || MatchesWord(p, "0.NAN")) {
        MakeNaN(x);
        x.raised = 0;
    } else if (MatchesWord(p, "INF") || MatchesWord(p, "0.INFINITY")) {
        MakeInfinity(x, negative);
    } else if (IsLetter(*p) || !ParseDecimal(*this, p, negative, x)) {
        SyntaxError(v, "floating point syntax error: '", text);
        return;
    }
    Store(v, x);
}

void SsFloatType::ToString(const SsWord* v, char* buffer, std::uint16_t length,
                           const char* format) const {
    const char* f = format ? format : "";
    if (std::strcmp(f, "d") == 0) {
        if (length < 30 || length > 254) {
            ReportError(v, "ToFloatString");
            return;
        }
        const std::string text = DecimalText(*this, v);
        if (text.size() + 1 > length) {
            std::strcpy(buffer, "Invalid");
            ReportError(v, "ToFloatString");
            return;
        }
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return;
    }
    if (std::strcmp(f, "b") == 0 || std::strcmp(f, "o") == 0 || std::strcmp(f, "x") == 0 ||
        std::strcmp(f, "X") == 0) {
        // The encoding as an unsigned integer of the format's width.
        const U128 encoding = Encode(*this, v);
        SsWord image[SsPayloadWords] = {};
        for (int i = 0; i < 4; ++i) image[i] = SsWord(encoding >> (32 * i));
        SsIntegerToText(image, bits_, false, buffer, length, f);
        return;
    }
    ReportError(v, "float ToString");
}
