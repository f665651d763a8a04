// Loopback stand-in for the service in the export benchmark: the schema and 100 pages of
// query results from files, kept in memory. GET /stats tells how many connections the
// requests came on.
#include <httplib.h>

#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The service's own content type. Unlike the bare "application/json" it is not one the
// server library compresses on its own, so both sides of the comparison read the same bytes.
constexpr const char* kJson = "application/json; charset=utf-8";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: fake_server DATA_DIR [PORT]\n";
    return 2;
  }
  const std::string dir = argv[1];
  const int port = argc > 2 ? std::stoi(argv[2]) : 0;
  const std::string database = ReadFile(dir + "/database.json");
  std::vector<std::string> pages;
  for (int i = 0;; ++i) {
    std::string page = ReadFile(dir + "/page-" + std::to_string(i) + ".json");
    if (page.empty()) break;
    pages.push_back(std::move(page));
  }

  std::mutex mu;
  std::set<std::pair<std::string, int>> connections;
  int requests = 0;
  auto count = [&](const httplib::Request& req) {
    std::lock_guard<std::mutex> lock(mu);
    connections.insert({req.remote_addr, req.remote_port});
    ++requests;
  };

  httplib::Server svr;
  svr.set_keep_alive_max_count(100000);
  svr.Get(R"(/v1/databases/([^/]+))", [&](const httplib::Request& req, httplib::Response& res) {
    count(req);
    res.set_content(database, kJson);
  });
  svr.Post(R"(/v1/databases/([^/]+)/query)",
           [&](const httplib::Request& req, httplib::Response& res) {
             count(req);
             std::size_t index = 0;
             auto at = req.body.find("cursor-");
             if (at != std::string::npos) index = std::stoul(req.body.substr(at + 7));
             if (index >= pages.size()) {
               res.status = 400;
               res.set_content(R"({"object":"error","status":400,"code":"validation_error",)"
                               R"("message":"bad cursor"})",
                               kJson);
               return;
             }
             res.set_content(pages[index], kJson);
           });
  svr.Get("/stats", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mu);
    res.set_content("connections " + std::to_string(connections.size()) + " requests " +
                        std::to_string(requests) + "\n",
                    "text/plain");
    connections.clear();
    requests = 0;
  });
  svr.Get("/reset", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mu);
    connections.clear();
    requests = 0;
    res.set_content("ok\n", "text/plain");
  });

  int bound = port > 0 ? (svr.bind_to_port("127.0.0.1", port) ? port : -1)
                       : svr.bind_to_any_port("127.0.0.1");
  if (bound < 0) {
    std::cerr << "cannot bind\n";
    return 1;
  }
  std::cout << bound << std::endl;
  svr.listen_after_bind();
  return 0;
}
