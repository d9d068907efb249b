#pragma once

#include "core/exchange/CsvLine.h"
#include "core/exchange/CvxLineReader.h"
#include "core/exchange/ExchangeKind.h"
#include "core/exchange/ExchangeLine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly::exchange_test {

inline std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(COFFERLY_TEST_DATA) + "/exchange/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the reader of the kind over the whole text, as the import worker does (one line object
// read into again and again, so nothing of a line may be left in the next), with a guard
// against a reader that stops advancing.
inline std::vector<ExchangeLine> ReadAllLines(std::string_view text, ExchangeKind kind,
                                              const CBlowfish* key = nullptr) {
    std::vector<ExchangeLine> lines;
    std::size_t pos = 0;
    ExchangeLine line;
    for (int guard = 0; guard < 10000; ++guard) {
        const std::size_t next = kind == ExchangeKind::Csv
                                     ? ReadCsvLine(text, pos, line)
                                     : ReadCvxLine(text, pos, kind, key, line);
        if (line.values.empty()) {
            break;
        }
        lines.push_back(line);
        if (next <= pos) {
            ADD_FAILURE() << "reader did not advance at " << pos;
            break;
        }
        pos = next;
    }
    return lines;
}

inline std::vector<std::string> Fields(std::initializer_list<const char*> leading,
                                       std::string note) {
    std::vector<std::string> values(leading.begin(), leading.end());
    values.resize(ExchangeLine::kFieldCount);
    values.push_back(std::move(note));
    return values;
}

} // namespace cofferly::exchange_test
