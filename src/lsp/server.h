// The language server of the data file: documents held as the editor has
// them, a checked run of each deck after its changes settle (on a thread of
// its own), and the answers to the editor's requests from the last run's
// messages and line map.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "lsp/analysis.h"
#include "lsp/guide.h"

namespace dr::lsp {

using json = nlohmann::json;

class server {
 public:
  // Messages go to `out`, framed.
  explicit server(FILE* out);
  ~server();
  server(const server&) = delete;
  server& operator=(const server&) = delete;

  // Runs the loop over the messages of `in` until `exit` or the end of the
  // stream; returns the exit status (0 after shutdown, 1 otherwise).
  int run(FILE* in);

  // One message's content; false once the server is to end.
  bool handle_text(const std::string& text);

 private:
  struct document {
    std::string text;
    std::vector<std::string> lines;
    int version = 0;
    std::string language;
  };
  // What the last run of a deck left, with the diagnostics it published.
  struct deck_state {
    long generation = 0;        // bumped by every change the run depends on
    long analysed = -1;         // the generation of `analysis`
    std::chrono::steady_clock::time_point changed;
    std::shared_ptr<const deck_analysis> analysis;
    std::set<std::string> published;  // URIs given diagnostics
    struct fix {
      std::string uri;
      json range;
      std::string replacement;
      json diagnostic;
    };
    std::vector<fix> fixes;
  };

  void send(const json& message);
  void reply(const json& id, json result);
  void reply_error(const json& id, int code, const std::string& message);
  void notify(const std::string& method, json params);

  void handle(const json& message);
  json dispatch(const std::string& method, const json& params);

  analysis_request request_for(const std::string& uri);
  static std::shared_ptr<const deck_analysis> run_analysis(analysis_request& request);
  std::shared_ptr<const deck_analysis> current_analysis(const std::string& uri,
                                                        std::unique_lock<std::mutex>& lock,
                                                        std::vector<std::string>& lines);
  void changed(const std::string& uri);
  void worker();
  void publish(const std::string& uri, deck_state& state);

  json hover(const json& params);
  json completion(const json& params);
  json document_symbols(const json& params);
  json folding_ranges(const json& params);
  json definition(const json& params);
  json code_actions(const json& params);
  json formatting(const json& params);

  // The deck of `uri`, when it is one and has been run.
  std::shared_ptr<const deck_analysis> analysis_of(const std::string& uri);

  FILE* out_;
  std::mutex out_mutex_;
  guide guide_;

  std::mutex mutex_;  // guards what follows
  std::condition_variable wake_;
  std::map<std::string, document> documents_;
  std::map<std::string, deck_state> decks_;
  bool stopping_ = false;
  bool shutdown_ = false;
  bool initialized_ = false;
  std::chrono::milliseconds debounce_{30};
  std::thread worker_;
};

// True for the URI of a data file (prefix.trans.dat).
bool is_deck_uri(const std::string& uri);

}  // namespace dr::lsp
