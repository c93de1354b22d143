// What the tests of the front ends share: a scratch folder per test, and running a built
// program as a user would, with its output and status collected.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qvn::testing {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1; // the exit status, or -1 when the program did not exit by itself
    std::string out;
    std::string err;
};

inline std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

inline std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::string text = ReadText(path);
    return {text.begin(), text.end()};
}

inline void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The rows after the header of a CSV table, each as its fields by column name: fields end
// at commas outside quotes, a quoted field's doubled quotes are one, and line ends inside
// quotes belong to the field.
inline std::vector<std::map<std::string, std::string>> CsvRecords(const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < table.size(); ++i) {
        char c = table[i];
        if (quoted && c == '"' && i + 1 < table.size() && table[i + 1] == '"') {
            field += c;
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ',' || c == '\n')) {
            row.push_back(field);
            field.clear();
            if (c == '\n') {
                rows.push_back(row);
                row.clear();
            }
        } else {
            field += c;
        }
    }
    std::vector<std::map<std::string, std::string>> records;
    for (size_t r = 1; r < rows.size(); ++r) {
        std::map<std::string, std::string>& record = records.emplace_back();
        for (size_t column = 0; column < rows[r].size() && column < rows[0].size(); ++column) {
            record[rows[0][column]] = rows[r][column];
        }
        EXPECT_EQ(rows[r].size(), rows[0].size()) << "row " << r << " of\n" << table;
    }
    return records;
}

// Quoted for the shell, whatever the text holds.
inline std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// A fresh folder for each test and process, so that runs of the suite from several build
// folders at once stay apart; removed when the test ends.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        folder = fs::path(::testing::TempDir()) / (name + "_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs program with the arguments; standard input from input when it is given.
    ToolRun Run(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& input = "") {
        std::string command = Quoted(program);
        for (const std::string& argument : arguments) {
            command += " " + Quoted(argument);
        }
        fs::path out = folder / "stdout.txt";
        fs::path err = folder / "stderr.txt";
        command += " >" + Quoted(out.string()) + " 2>" + Quoted(err.string());
        if (!input.empty()) {
            command += " <" + Quoted(input);
        }
        int raw = std::system(command.c_str());
        ToolRun run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadText(out);
        run.err = ReadText(err);
        return run;
    }

    fs::path folder;
};

} // namespace qvn::testing
