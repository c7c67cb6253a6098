/*
 * Runs the curl command line as a child process and turns what it leaves behind into one result.
 * The body and the response heads go through files in a temporary directory, while the
 * measurements come back on standard output. A redirected request yields several heads in one
 * text, from which the final response's fields are picked out on demand.
 */
#include "testing/clients/curl_cli.hpp"

#include <sstream>

#include "testing/fixtures/temp_dir.hpp"
#include "testing/launchers/child_process.hpp"

namespace nuvex::testing::clients {

http_server::Headers CurlResult::last_headers() const {
  // Heads are separated by blank lines; the last non-empty one is the final response.
  std::string last;
  // With a 302 head followed by a 200 head, the first pass stores the 302 and moves past its blank
  // line; the second replaces it with the 200, and `start` then equals the size, which ends the
  // loop.
  std::size_t start = 0;
  while (start < headers.size()) {
    auto end = headers.find("\r\n\r\n", start);
    const std::string head = headers.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!head.empty()) last = head;
    if (end == std::string::npos) break;
    start = end + 4;
  }
  http_server::Headers fields;
  std::istringstream lines(last);
  std::string line;
  std::getline(lines, line);  // status line
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto colon = line.find(':');
    // A line without a colon is no field and is skipped.
    if (colon == std::string::npos) continue;
    auto value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    fields.emplace_back(line.substr(0, colon), value);
  }
  return fields;
}

std::expected<CurlResult, std::string> run_curl(const std::vector<std::string>& args, std::chrono::seconds bound) {
  auto dir = fixtures::TempDir::create("curl");
  if (!dir) return std::unexpected(dir.error());
  std::vector<std::string> argv{"curl", "-sS", "--max-time", std::to_string(bound.count()), "-o",
                                (*dir / "body").string(), "-D", (*dir / "headers").string(), "-w",
                                "%{http_code} %{http_version} %{num_redirects} %{speed_download}"};
  argv.insert(argv.end(), args.begin(), args.end());
  // Ten seconds more than curl's own limit: with a bound of 60 the process gets 70, so curl can
  // time out by itself and still report its exit code.
  auto run = launchers::run_command(argv, bound + std::chrono::seconds(10));
  if (!run) return std::unexpected(run.error());
  CurlResult result;
  result.exit_code = run->exit_code;
  result.error = run->err;
  std::istringstream measured(run->out);
  measured >> result.http_code >> result.http_version >> result.redirects >> result.speed;
  // Without a readable file the text stays empty; a failed transfer is still a result, told by
  // `exit_code`.
  result.headers = fixtures::read_text_file(*dir / "headers").value_or("");
  result.body = fixtures::read_text_file(*dir / "body").value_or("");
  return result;
}

}  // namespace nuvex::testing::clients
