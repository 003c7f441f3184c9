/*
 * Answers an editor's requests on one thread while a second thread analyses the open data files.
 * The first keeps the documents and raises the generation of the open decks in a changed
 * document's folder. The worker waits until a deck has been quiet for the debounce time, analyses
 * it without the lock, and publishes the diagnostics if no newer change came in. Hover, completion
 * and symbols use the last finished analysis; formatting and the rewrite action need one that fits
 * the current text. One mutex guards documents and decks, another the output.
 */
#include "lsp/server.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>

#include "blocks/blocks.h"
#include "driver/driver.h"
#include "input/reader.h"
#include "lsp/layout.h"
#include "lsp/transport.h"
#include "units/units.h"

namespace dr::lsp {

namespace {

// Error codes of the protocol.
constexpr int parse_error = -32700;
constexpr int invalid_request = -32600;
constexpr int method_not_found = -32601;
constexpr int invalid_params = -32602;
constexpr int server_not_initialized = -32002;
constexpr int request_failed = -32803;

// Takes the carriage return off each line, so "a\r\nb" gives "a" and "b". A text with n newlines
// gives n + 1 lines, which keeps the indexes equal to the editor's line numbers.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool separates(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0 || c == ',' || c == ';';
}

// A word of a line: [begin, end) in bytes.
struct word {
  std::size_t begin = 0, end = 0;
  bool empty() const { return begin == end; }
};

// The word at byte `at` (or ending there).
word word_at(const std::string& line, std::size_t at) {
  // The cursor may stand behind the last character, so the clamp allows line.size(). In "ab cd"
  // byte 2 gives "ab", because the word ending there counts, and byte 3 gives "cd". Between two
  // separators the word is empty.
  at = std::min(at, line.size());
  word w{at, at};
  while (w.begin > 0 && !separates(line[w.begin - 1])) --w.begin;
  while (w.end < line.size() && !separates(line[w.end])) ++w.end;
  return w;
}

// The part of a physical line between semicolons that holds byte `at`, and
// its index.
std::pair<std::size_t, std::size_t> segment_of(const std::string& line, std::size_t at,
                                               std::size_t& index) {
  std::size_t begin = 0;
  index = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != ';') continue;
    // A cursor right before a semicolon still belongs to the part in front of it: in "a; b" byte 1
    // gives part 0 and byte 2 gives part 1.
    if (i >= at) return {begin, i};
    begin = i + 1;
    ++index;
  }
  return {begin, line.size()};
}

// The words of [begin, end) of a line, up to a comment.
std::vector<word> words_of(const std::string& line, std::size_t begin, std::size_t end) {
  std::vector<word> out;
  std::size_t i = begin;
  while (i < end) {
    while (i < end && separates(line[i])) ++i;
    // A hash starts a comment when it begins a word; inside one, as in "a#b", it is part of the
    // word.
    if (i >= end || line[i] == '#') break;
    word w{i, i};
    while (w.end < end && !separates(line[w.end])) ++w.end;
    out.push_back(w);
    i = w.end;
  }
  return out;
}

json position(const std::vector<std::string>& lines, int line, std::size_t byte) {
  // The conditional yields a temporary string whose life the reference extends, so a line outside
  // the text is treated as empty. The protocol counts characters in UTF-16 units, hence the
  // conversion from bytes.
  const std::string& text =
      line >= 0 && line < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(line)]
                                                         : std::string();
  return {{"line", line}, {"character", byte_to_utf16(text, byte)}};
}

json range_of(const std::vector<std::string>& lines, int line, word w) {
  return {{"start", position(lines, line, w.begin)}, {"end", position(lines, line, w.end)}};
}

// The range of a whole line, without its leading blanks.
json line_range(const std::vector<std::string>& lines, int line) {
  const std::string text =
      line >= 0 && line < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(line)]
                                                         : std::string();
  std::size_t b = 0;
  while (b < text.size() && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  // A line of blanks would otherwise give an empty range at its end; this way the range covers the
  // blanks.
  if (b == text.size()) b = 0;
  return range_of(lines, line, word{b, text.size()});
}

// The first piece of a line that is not a continuation of the one before.
const line_piece* piece_for_segment(const std::vector<line_piece>& pieces, std::size_t index) {
  // The result points into the caller's vector and must not outlive it. Null means that the line
  // has no pieces.
  std::vector<const line_piece*> own;
  for (const line_piece& p : pieces) own.push_back(&p);
  if (own.empty()) return nullptr;
  // A line continued from the one before begins with that line's piece.
  if (index < own.size()) return own[index];
  // A line can have more parts than pieces; parts beyond the last piece are taken as belonging to
  // it.
  return own.back();
}

std::string keyword_name(int kw) {
  return kw >= 0 && kw < KEYWORD_COUNT ? upper(keyword_table[kw]) : std::string();
}

// The name is put in lower case and the table entry is compared as it stands. A word that is no
// keyword gives -1.
int keyword_number(const std::string& name) {
  const std::string l = lower(name);
  for (int i = 0; i < KEYWORD_COUNT; ++i) {
    if (l == keyword_table[i]) return i;
  }
  return -1;
}

// The suggestion of a did-you-mean note, or empty.
std::string suggestion(const std::string& note) {
  // Compiled once, on the first call. The whole note must have this wording: "did you mean
  // '-zone'?" gives "-zone", and a note with more text around it gives nothing. A change of the
  // wording where notes are written would silently end the quick fixes.
  static const std::regex pattern("^did you mean '([^']+)'\\?$");
  std::smatch m;
  if (std::regex_match(note, m, pattern)) return m[1].str();
  return std::string();
}

// The line a note points at ("... at line 12", "(line 12)"), or 0.
int line_of_note(const std::string& note) {
  static const std::regex pattern("line ([0-9]+)");
  std::smatch m;
  if (std::regex_search(note, m, pattern)) return std::stoi(m[1].str());
  return 0;
}

std::string read_file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads like an empty one, and its diagnostics then get ranges on
  // empty lines.
  if (!in) return std::string();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "/d/a" gives "/d", "/a" gives "/" and a bare "a" gives ".". Without the test for slash 0 a
  // file in the root would get an empty directory.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string base_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join_path(const std::string& dir, const std::string& name) {
  // An absolute name is kept whatever the directory is. For the root no second slash is added, so
  // that the path gives the same URI as the one built from the plain form.
  if (!name.empty() && name[0] == '/') return name;
  return dir == "/" ? "/" + name : dir + "/" + name;
}

}  // namespace

bool is_deck_uri(const std::string& uri) { return names_data_file(uri); }

server::server(FILE* out) : out_(out), guide_(built_in_guide()) {
  // Started in the constructor's body, when the members the thread uses have been constructed.
  worker_ = std::thread([this] { worker(); });
}

server::~server() {
  {
    // The flag is set under the mutex so that the worker cannot test it, miss the change, and then
    // go to sleep after the wake-up has passed.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Waits for an analysis in progress to finish, because the worker still uses the members
  // afterwards.
  worker_.join();
}

void server::send(const json& message) {
  // Text from a data file may hold bytes that are not UTF-8. The replace handler puts a substitute
  // character there, where the default would throw.
  const std::string text = message.dump(-1, ' ', false, json::error_handler_t::replace);
  // Both threads send, and this lock keeps their messages from mixing on the stream. It may be
  // taken while mutex_ is held; taking them in the opposite order anywhere would risk a deadlock.
  std::lock_guard<std::mutex> lock(out_mutex_);
  write_message(out_, text);
}

void server::reply(const json& id, json result) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void server::reply_error(const json& id, int code, const std::string& message) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void server::notify(const std::string& method, json params) {
  send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

// Reads and handles one message at a time until the input ends or "exit" arrives. A message with a
// bad header or too large a body gets an error with a null id, since its own id is not known, and
// the loop goes on.
int server::run(FILE* in) {
  std::string body;
  for (;;) {
    const read_result r = read_message(in, body);
    if (r == read_result::end) break;
    if (r == read_result::too_large) {
      reply_error(nullptr, invalid_request, "message too large");
      continue;
    }
    if (r == read_result::bad_header) {
      reply_error(nullptr, parse_error, "header without a Content-Length");
      continue;
    }
    if (!handle_text(body)) break;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // The protocol wants status 0 if a shutdown request came before the end and 1 if not.
  return shutdown_ ? 0 : 1;
}

// Returns false for "exit" and true for everything else, so that bad input gets an error but does
// not end the server.
bool server::handle_text(const std::string& text) {
  // The last argument turns exceptions off; text that does not parse comes back as a discarded
  // value.
  json message = json::parse(text, nullptr, false);
  if (message.is_discarded()) {
    reply_error(nullptr, parse_error, "the message is not JSON");
    return true;
  }
  if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
    // A response to a request of ours (none are sent) or no message at all.
    if (message.is_object() && !message.contains("id")) {
      reply_error(nullptr, invalid_request, "a message without a method");
    } else if (message.is_object() && !message.contains("result") && !message.contains("error")) {
      reply_error(message["id"], invalid_request, "a message without a method");
    } else if (!message.is_object()) {
      reply_error(nullptr, invalid_request, "a message that is no object");
    }
    return true;
  }
  // Tested before handle(), so a client can end the server even if it has not sent "initialize".
  if (message["method"] == "exit") return false;
  handle(message);
  return true;
}

// The caller has checked that the message is an object with a string as its method. A message with
// an id is a request and gets one answer; one without is a notification, and its errors are
// dropped.
void server::handle(const json& message) {
  const std::string method = message["method"];
  const bool request = message.contains("id");
  const json id = request ? message["id"] : json();
  const json params = message.contains("params") ? message["params"] : json::object();
  {
    // The lock ends with this block because dispatch() takes the same mutex, which cannot be
    // locked twice by one thread.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialized_ && method != "initialize") {
      if (request) {
        reply_error(id, server_not_initialized, "initialize first");
      }
      return;
    }
  }
  try {
    json result = dispatch(method, params);
    if (request) {
      // dispatch() marks a method it does not know with this key, since a null result is a valid
      // answer.
      if (result.is_object() && result.contains("__unknown")) {
        reply_error(id, method_not_found, "unknown method " + method);
      } else {
        reply(id, std::move(result));
      }
    }
  } catch (const json::exception& e) {
    if (request) reply_error(id, invalid_params, e.what());
  } catch (const std::exception& e) {
    if (request) reply_error(id, request_failed, e.what());
  }
}

json server::dispatch(const std::string& method, const json& params) {
  if (method == "initialize") {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      initialized_ = true;
      // The parameters are const, and operator[] on a const object needs an existing key; so
      // contains() goes first here and below.
      if (params.contains("initializationOptions") && params["initializationOptions"].is_object()) {
        const json& o = params["initializationOptions"];
        if (o.contains("debounceMilliseconds") && o["debounceMilliseconds"].is_number()) {
          // Set under the mutex because the worker reads the value whenever it works out how long
          // to wait.
          debounce_ = std::chrono::milliseconds(o["debounceMilliseconds"].get<long>());
        }
      }
    }
    // Sync kind 1 asks for the whole text with each change, which the change handler below relies
    // on. The dash as a trigger character opens the option list as soon as it is typed.
    return {{"capabilities",
             {{"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", true}}},
              {"hoverProvider", true},
              {"completionProvider", {{"triggerCharacters", {"-"}}}},
              {"documentSymbolProvider", true},
              {"foldingRangeProvider", true},
              {"definitionProvider", true},
              {"documentFormattingProvider", true},
              {"codeActionProvider", {{"codeActionKinds", {"quickfix", "refactor.rewrite"}}}}}},
            {"serverInfo", {{"name", "diruderero-lsp"}, {"version", DIRUDERERO_VERSION}}}};
  }
  // Accepted without effect. Messages are handled one after the other, so when a cancellation is
  // read the request before it has already been answered.
  if (method == "initialized" || method == "$/cancelRequest" || method == "$/setTrace" ||
      method == "workspace/didChangeConfiguration") {
    return nullptr;
  }
  if (method == "shutdown") {
    std::lock_guard<std::mutex> lock(mutex_);
    shutdown_ = true;
    return nullptr;
  }
  if (method == "textDocument/didOpen" || method == "textDocument/didChange" ||
      method == "textDocument/didClose" || method == "textDocument/didSave") {
    const json& doc = params.at("textDocument");
    const std::string uri = doc.at("uri");
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (method == "textDocument/didOpen") {
        // Opening a document again under the same URI overwrites what was held for it.
        document& d = documents_[uri];
        d.text = doc.at("text");
        d.version = doc.value("version", 0);
        d.language = doc.value("languageId", "");
        d.lines = split_lines(d.text);
      } else if (method == "textDocument/didChange") {
        const auto it = documents_.find(uri);
        // A change to a document that was not opened is ignored.
        if (it == documents_.end()) return nullptr;
        for (const json& change : params.at("contentChanges")) {
          // Whole texts only (the sync kind the server asks for).
          if (!change.contains("range")) it->second.text = change.at("text");
        }
        it->second.version = doc.value("version", it->second.version);
        // The lines are derived from the text and have to be renewed with it, since positions are
        // looked up in the lines while the analysis reads the text.
        it->second.lines = split_lines(it->second.text);
      } else if (method == "textDocument/didClose") {
        documents_.erase(uri);
        if (is_deck_uri(uri)) {
          const auto it = decks_.find(uri);
          if (it != decks_.end()) {
            // The editor keeps diagnostics until it gets a new list, so an empty one goes to each
            // file this deck had published for. This must come before the deck and its list of
            // files are erased.
            for (const std::string& u : it->second.published) {
              notify("textDocument/publishDiagnostics", {{"uri", u}, {"diagnostics", json::array()}});
            }
            decks_.erase(it);
          }
        }
      }
    }
    // Called after the lock is released, since changed() takes it again. Closing a deck needs no
    // new run, but closing another file does: the decks of its folder no longer get the open text.
    if (method != "textDocument/didClose" || !is_deck_uri(uri)) changed(uri);
    return nullptr;
  }
  if (method == "textDocument/hover") return hover(params);
  if (method == "textDocument/completion") return completion(params);
  if (method == "textDocument/documentSymbol") return document_symbols(params);
  if (method == "textDocument/foldingRange") return folding_ranges(params);
  if (method == "textDocument/definition") return definition(params);
  if (method == "textDocument/codeAction") return code_actions(params);
  if (method == "textDocument/formatting") return formatting(params);
  if (method.rfind("$/", 0) == 0) return nullptr;  // optional notifications
  return {{"__unknown", true}};
}

// A document changed: the decks of its directory run again once the
// changes settle.
void server::changed(const std::string& uri) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string dir = directory_of(uri_to_path(uri));
  const auto now = std::chrono::steady_clock::now();
  for (const auto& [u, doc] : documents_) {
    if (!is_deck_uri(u) || directory_of(uri_to_path(u)) != dir) continue;
    // Creates the state on a deck's first change. A higher generation marks the deck as due, and
    // the new time restarts its debounce, so a steady flow of edits keeps pushing the run back.
    deck_state& s = decks_[u];
    ++s.generation;
    s.changed = now;
  }
  wake_.notify_all();
}

// Holds the mutex except while it waits or analyses. The outer loop starts from the stop flag and
// a fresh scan after each wait or run, so early wake-ups do no harm.
void server::worker() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stopping_) return;
    // The deck whose changes settled first.
    std::string due;
    auto wait_until = std::chrono::steady_clock::time_point::max();
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [uri, s] : decks_) {
      // Equal numbers mean that the last change has been analysed already.
      if (s.generation == s.analysed) continue;
      const auto ready = s.changed + debounce_;
      if (ready <= now) {
        // One ready deck is enough for a pass; others that are ready are found by the next one. If
        // none is, wait_until ends up as the earliest time at which one will be.
        due = uri;
        break;
      }
      wait_until = std::min(wait_until, ready);
    }
    if (due.empty()) {
      // The maximum is still there when no deck is pending; the thread then sleeps until it is
      // notified and uses no time limit.
      if (wait_until == std::chrono::steady_clock::time_point::max()) {
        wake_.wait(lock);
      } else {
        wake_.wait_until(lock, wait_until);
      }
      continue;
    }
    // Request and generation are taken under the same lock, so the number belongs to exactly the
    // text that will be analysed. The long run then goes on unlocked, and the editor can still be
    // served.
    analysis_request request = request_for(due);
    const long generation = decks_[due].generation;
    lock.unlock();
    std::shared_ptr<const deck_analysis> result = run_analysis(request);
    lock.lock();
    // Looked up again because the deck may have been erased while the lock was released.
    const auto it = decks_.find(due);
    if (it == decks_.end()) continue;  // closed meanwhile
    if (it->second.generation != generation) continue;  // stale: a newer run follows
    // Also set when there is no result, so a folder that cannot be opened is not tried again until
    // the next change. The earlier analysis and its diagnostics stay in that case.
    it->second.analysed = generation;
    if (result) {
      it->second.analysis = result;
      publish(due, it->second);
    }
  }
}

// What a run of a deck reads: the deck and every open document of its
// folder (called with the mutex held).
analysis_request server::request_for(const std::string& uri) {
  const std::string path = uri_to_path(uri);
  const std::string dir = directory_of(path);
  analysis_request request;
  request.directory_path = dir;
  request.prefix = deck_prefix(base_name(path));
  for (const auto& [u, doc] : documents_) {
    const std::string p = uri_to_path(u);
    // Open documents go in under their bare names, and just those directly in the deck's folder;
    // one in a subfolder is left out.
    if (directory_of(p) == dir) request.held[base_name(p)] = doc.text;
  }
  // Stores the deck's text under its prefix plus ".trans.dat" as well. The document must be open,
  // as operator[] would otherwise add an empty one.
  request.held[request.prefix + ".trans.dat"] = documents_[uri].text;
  return request;
}

// Uses no member of the server, which is why both callers can run it without the mutex. The open
// directory goes with the request and is closed once the analysis is done; null means that it
// could not be opened.
std::shared_ptr<const deck_analysis> server::run_analysis(analysis_request& request) {
  request.directory = ::open(request.directory_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (request.directory < 0) return nullptr;
  auto result = std::make_shared<const deck_analysis>(analyze(request));
  ::close(request.directory);
  return result;
}

// The last run of a deck when it read the document as it is now, else a
// run made now (without the mutex), with the lines it read.
std::shared_ptr<const deck_analysis> server::current_analysis(const std::string& uri,
                                                              std::unique_lock<std::mutex>& lock,
                                                              std::vector<std::string>& lines) {
  const auto doc = documents_.find(uri);
  if (doc == documents_.end() || !is_deck_uri(uri)) return nullptr;
  // Taken before the lock is released, so that the caller's lines are those the analysis reads
  // even if an edit arrives meanwhile.
  lines = doc->second.lines;
  const auto it = decks_.find(uri);
  // Equal generations show that the stored analysis read the present text.
  if (it != decks_.end() && it->second.analysis && it->second.analysed == it->second.generation) {
    return it->second.analysis;
  }
  analysis_request request = request_for(uri);
  // While this is unlocked the worker may change the decks, so callers must not keep iterators or
  // references into the maps across this function. The result is handed back without being stored
  // or published.
  lock.unlock();
  auto result = run_analysis(request);
  lock.lock();
  return result;
}

// The diagnostics of a deck's last run, to the deck and the files it read.
void server::publish(const std::string& uri, deck_state& state) {
  const deck_analysis& a = *state.analysis;
  const std::string dir = directory_of(uri_to_path(uri));
  std::map<std::string, json> by_uri;
  // Starts with an empty list for each file published last time. Files whose messages are gone are
  // thereby sent an empty list, which clears them in the editor.
  for (const std::string& u : state.published) by_uri[u] = json::array();
  by_uri[uri] = json::array();
  state.fixes.clear();
  std::map<std::string, std::vector<std::string>> texts;  // lines of files not open
  // An open document takes precedence over the file on disk, which is read at most once for a
  // call. The references stay good when more files are added, because a std::map does not move its
  // elements.
  const auto lines_of = [&](const std::string& u) -> const std::vector<std::string>& {
    const auto d = documents_.find(u);
    if (d != documents_.end()) return d->second.lines;
    auto t = texts.find(u);
    if (t == texts.end()) t = texts.emplace(u, split_lines(read_file_text(uri_to_path(u)))).first;
    return t->second;
  };
  for (const check_message& msg : a.messages) {
    const std::string target =
        msg.file.empty() || msg.file == a.transport_file ? uri : path_to_uri(join_path(dir, msg.file));
    const std::vector<std::string>& lines = lines_of(target);
    // Messages count lines from 1 and the protocol from 0. A message without a line is shown on
    // the first one.
    const int line = msg.line > 0 ? msg.line - 1 : 0;
    json d;
    d["severity"] = msg.severity == "error" ? 1 : msg.severity == "warning" ? 2 : 3;
    d["source"] = "diruderero";
    d["code"] = msg.stage;
    std::string text = msg.message;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::string fix;
    json related = json::array();
    for (const std::string& note : msg.notes) {
      const std::string s = suggestion(note);
      // The first suggestion becomes the quick fix; later ones still appear in the text.
      if (!s.empty() && fix.empty()) fix = s;
      const int at = line_of_note(note);
      // A note that names a line becomes a link to that line of the deck, and other notes are
      // added to the message text.
      if (at > 0) {
        const std::vector<std::string>& deck_lines = lines_of(uri);
        related.push_back({{"location", {{"uri", uri}, {"range", line_range(deck_lines, at - 1)}}},
                           {"message", note}});
      } else {
        text += "\nnote: " + note;
      }
    }
    d["message"] = text;
    if (!related.empty()) d["relatedInformation"] = related;
    // The word the message is about, where it is known.
    json range = line_range(lines, line);
    // The file may have fewer lines than the message's number, so the line is tested before it is
    // read.
    if (msg.line > 0 && line < static_cast<int>(lines.size())) {
      const std::string& l = lines[static_cast<std::size_t>(line)];
      const std::vector<word> words = words_of(l, 0, l.size());
      const word* chosen = nullptr;
      if (!fix.empty() && fix[0] == '-') {
        for (const word& w : words) {
          // The letter after the dash separates option words from negative numbers such as -5.
          if (l[w.begin] == '-' && w.end > w.begin + 1 &&
              std::isalpha(static_cast<unsigned char>(l[w.begin + 1]))) {
            // The first option word its block does not take.
            const std::vector<line_piece>& pieces = pieces_at(a, a.transport_file, msg.line);
            const int block = pieces.empty() ? -1 : pieces.front().block_keyword;
            int n = -1;
            if (find_option(l.substr(w.begin + 1, w.end - w.begin - 1), block_options(block), n,
                            false) == 0) {
              chosen = &w;
              break;
            }
          }
        }
      } else if (!fix.empty() && !words.empty()) {
        // A suggestion without a dash is taken to be for the word that begins the line.
        chosen = &words.front();
      } else if (msg.message.rfind("Unknown option", 0) == 0 && !words.empty()) {
        chosen = &words.front();
      }
      if (chosen != nullptr) range = range_of(lines, line, *chosen);
    }
    d["range"] = range;
    // With an empty range the edit would insert the suggestion and replace nothing, so no fix is
    // kept for it.
    if (!fix.empty() && range["start"] != range["end"]) {
      state.fixes.push_back({target, range, fix, d});
    }
    // The same message twice (a file read by two options) is shown once.
    json& list = by_uri[target];
    if (std::find(list.begin(), list.end(), d) == list.end()) list.push_back(d);
  }
  state.published.clear();
  for (auto& [u, list] : by_uri) {
    if (!list.empty()) state.published.insert(u);
    json params = {{"uri", u}, {"diagnostics", list}};
    const auto doc = documents_.find(u);
    // The worker publishes just when no change came in during the run, so the version held now is
    // the one that was analysed.
    if (doc != documents_.end()) params["version"] = doc->second.version;
    notify("textDocument/publishDiagnostics", params);
  }
}

// Call it with the mutex held. The analysis may be older than the text, so callers check line
// numbers against the document; the shared pointer keeps it alive if a newer one replaces it.
std::shared_ptr<const deck_analysis> server::analysis_of(const std::string& uri) {
  const auto it = decks_.find(uri);
  return it == decks_.end() ? nullptr : it->second.analysis;
}

namespace {

// Where a request points: the document's line and the byte in it.
struct place {
  int line = 0;
  std::size_t byte = 0;
};

place place_of(const json& params, const std::vector<std::string>& lines) {
  place p;
  p.line = params.at("position").at("line").get<int>();
  const long character = params.at("position").at("character").get<long>();
  // For a line outside the document the byte stays 0; callers test the line before they use either
  // value.
  if (p.line >= 0 && p.line < static_cast<int>(lines.size())) {
    p.byte = utf16_to_byte(lines[static_cast<std::size_t>(p.line)], character);
  }
  return p;
}

// The text of a unit word as the program converts it ("86400 s"), or
// empty for a word it does not take.
std::string unit_factor(const std::string& unit) {
  for (const char* si : {"s", "m", "m^3", "m/s", "m^3/s", "1/m", "1/s"}) {
    // A fresh context for each attempt, so that a conversion that fails leaves nothing behind for
    // the next target unit.
    run_context quiet;
    quiet.files.console = nullptr;
    double factor = 0;
    if (convert_units(quiet, unit, si, factor) == 1) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.10g", factor);
      return std::string(buf) + " " + si;
    }
  }
  return std::string();
}

std::string node_text(const std::array<int, 3>& n) {
  // Indexes are kept from 0 and shown from 1: {0, 4, 2} reads "(1, 5, 3)".
  return "(" + std::to_string(n[0] + 1) + ", " + std::to_string(n[1] + 1) + ", " +
         std::to_string(n[2] + 1) + ")";
}

std::string range_text(const std::optional<node_range>& r, int nx, int ny, int nz) {
  if (!r) return "none";
  const auto axis = [](const char* name, int a, int b, int n) {
    // Both ends are included: a = 0, b = 4 and n = 21 on the first axis give "i 1-5 (5 of 21)".
    return std::string(name) + " " + std::to_string(a + 1) + "-" + std::to_string(b + 1) + " (" +
           std::to_string(b - a + 1) + " of " + std::to_string(n) + ")";
  };
  // The cast on the first factor makes the whole product long, so a large grid is not multiplied
  // in int.
  const long count = static_cast<long>(r->i2 - r->i1 + 1) * (r->j2 - r->j1 + 1) * (r->k2 - r->k1 + 1);
  return axis("i", r->i1, r->i2, nx) + ", " + axis("j", r->j1, r->j2, ny) + ", " +
         axis("k", r->k1, r->k2, nz) + ": " + std::to_string(count);
}

// Hover on a zone's six numbers, or on the number of a well or river.
std::string feature_hover(const deck_analysis& a, int line, const line_piece& p,
                          const std::vector<word>& words, word w) {
  std::size_t index = 0;
  while (index < words.size() && words[index].begin != w.begin) ++index;
  // The word is not among those of its part, for example because it stands in a comment.
  if (index == words.size()) return std::string();
  const auto zone = a.zones.find(line);
  // Word 0 is the option itself, and words 1 to 6 are the two corners.
  if (zone != a.zones.end() && p.what == line_record::kind::option && index >= 1 && index <= 6) {
    const zone_cover& c = zone->second;
    // Elements lie between nodes: one fewer along an axis of several nodes.
    const auto e = [](int n) { return n > 1 ? n - 1 : 1; };
    return "Zone of line " + std::to_string(line) + " in the grid of " + std::to_string(c.nx) +
           " x " + std::to_string(c.ny) + " x " + std::to_string(c.nz) +
           " nodes (counted from 1):\n\n- nodes: " + range_text(c.nodes, c.nx, c.ny, c.nz) +
           "\n- elements: " + range_text(c.elements, e(c.nx), e(c.ny), e(c.nz));
  }
  if (p.what != line_record::kind::keyword || index != 1 || p.continuation) return std::string();
  // Synonyms are mapped to one number, so the block is recognised however its keyword is spelled.
  const int block = p.keyword >= 0 ? keyword_synonym_of[p.keyword] : -1;
  const bool is_well = block == KW_WELLS;
  if (!is_well && block != KW_RIVERS) return std::string();
  const std::vector<numbered_feature>& list = is_well ? a.wells : a.rivers;
  // Finds the entry read at this line, then the first one with the same number. If the two differ,
  // the line changes a feature that was defined earlier.
  const auto here = std::find_if(list.begin(), list.end(),
                                 [&](const numbered_feature& f) { return f.line == line; });
  if (here == list.end()) return std::string();
  const auto first = std::find_if(list.begin(), list.end(), [&](const numbered_feature& f) {
    return f.number == here->number;
  });
  std::string t = (is_well ? "Well " : "River ") + std::to_string(here->number) +
                  ", defined at line " + std::to_string(first->line);
  if (first->line != line) t += " (changed here in period " + std::to_string(here->period + 1) + ")";
  t += is_well ? "\n\nScreened nodes (i, j, k from 1):" : "\n\nPoints, at their nearest nodes (i, j, k from 1):";
  // The nodes come from the first entry; if that has none, those of the entry at this line are
  // shown.
  const numbered_feature& f = first->nodes.empty() ? *here : *first;
  if (f.nodes.empty()) t += " none";
  for (std::size_t n = 0; n < f.nodes.size(); ++n) {
    t += "\n- " + node_text(f.nodes[n]);
    if (n < f.fractions.size()) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.3g", f.fractions[n]);
      t += std::string(", screened share ") + buf;
    }
  }
  return t;
}

}  // namespace

// Tries the explanations from the most particular to the most general: keyword or option, unit
// word, numbers of a zone, well or river, and last the definition the line belongs to. With no
// analysis yet, or no explanation, the answer is null.
json server::hover(const json& params) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string uri = params.at("textDocument").at("uri");
  const auto doc = documents_.find(uri);
  const auto a = analysis_of(uri);
  if (doc == documents_.end() || !a) return nullptr;
  const place at = place_of(params, doc->second.lines);
  if (at.line < 0 || at.line >= static_cast<int>(doc->second.lines.size())) return nullptr;
  const std::string& line = doc->second.lines[static_cast<std::size_t>(at.line)];
  const word w = word_at(line, at.byte);
  if (w.empty()) return nullptr;
  std::size_t index = 0;
  const auto seg = segment_of(line, at.byte, index);
  const std::vector<word> words = words_of(line, seg.first, seg.second);
  const bool first = !words.empty() && words.front().begin == w.begin;
  const line_piece* p =
      piece_for_segment(pieces_at(*a, a->transport_file, at.line + 1), index);
  if (p == nullptr) return nullptr;
  const std::string text = line.substr(w.begin, w.end - w.begin);
  std::string value;
  // A continued line is excluded because its first word is a value of the line before, not a
  // keyword.
  if (first && p->what == line_record::kind::keyword && !p->continuation) {
    if (const block_doc* b = guide_.block(keyword_name(p->keyword))) value = block_hover(*b);
  } else if (first && p->what == line_record::kind::option && p->option >= 0 && !p->continuation) {
    const std::string block = keyword_name(p->block_keyword);
    const block_doc* b = guide_.block(block);
    const option_doc* o = guide_.option(block, p->option_name);
    if (b != nullptr && o != nullptr) {
      value = option_hover(*b, *o);
      // The hover starts with the name the table row is about. When the option was found through a
      // synonym, its own name is put in front so that the reader sees the link.
      if (lower(o->names.front()) != p->option_name) {
        value = "`-" + p->option_name + "`: " + value;
      }
    } else {
      // An option the guide does not describe still gets its name and block.
      value = "**-" + p->option_name + "** in " + block;
    }
  } else if (first && p->what == line_record::kind::unknown_option) {
    value = "`" + text + "`: no option of " + keyword_name(p->block_keyword);
  } else if (p->block_keyword == KW_UNITS && p->what == line_record::kind::option &&
             words.size() > 1 && words[1].begin == w.begin) {
    const std::string si = unit_factor(text);
    value = si.empty() ? "`" + text + "`: not a unit the program converts"
                       : "`" + text + "` = " + si + " (SI)";
  }
  // Reached with an empty value also when a keyword was recognised but the guide has no entry for
  // it.
  if (value.empty()) value = feature_hover(*a, at.line + 1, *p, words, w);
  if (value.empty() && p->definition >= 0) {
    const lsp::definition& d = a->definitions[static_cast<std::size_t>(p->definition)];
    value = keyword_name(d.keyword) + " definition " + std::to_string(d.number) + ", lines " +
            std::to_string(d.line) + "-" + std::to_string(d.last_line);
  }
  if (value.empty()) return nullptr;
  return {{"contents", {{"kind", "markdown"}, {"value", value}}},
          {"range", range_of(doc->second.lines, at.line, w)}};
}

json server::completion(const json& params) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string uri = params.at("textDocument").at("uri");
  const auto doc = documents_.find(uri);
  if (doc == documents_.end()) return json::array();
  const auto a = analysis_of(uri);
  const place at = place_of(params, doc->second.lines);
  if (at.line < 0 || at.line >= static_cast<int>(doc->second.lines.size())) return json::array();
  const std::string& line = doc->second.lines[static_cast<std::size_t>(at.line)];
  std::size_t index = 0;
  const auto seg = segment_of(line, at.byte, index);
  // Cut at the cursor, so what follows it does not affect which word is being typed.
  const std::vector<word> words = words_of(line, seg.first, std::min(at.byte, seg.second));
  // The word being typed, up to the cursor.
  word typed{at.byte, at.byte};
  while (typed.begin > seg.first && !separates(line[typed.begin - 1])) --typed.begin;
  // The index of the word being typed. At the end of "-zone 1" the second word touches the cursor,
  // giving 1; after "-zone " the one word ends before the cursor, which also gives 1; at the end
  // of "-zo" it is 0.
  const std::size_t position = words.empty() || words.back().end < at.byte ? words.size()
                                                                           : words.size() - 1;
  // The block of the line: its own, else that of the nearest line above.
  int block = -1;
  if (a) {
    // Goes upward from the cursor's line and takes the pieces of a line from last to first, so the
    // nearest block wins. Without an analysis the block stays -1.
    for (int l = at.line + 1; l >= 1 && block < 0; --l) {
      const std::vector<line_piece>& pieces = pieces_at(*a, a->transport_file, l);
      for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        // A keyword on the cursor's own line does not count; the search goes on to the pieces
        // before it and the lines above.
        if (l == at.line + 1 && it->what == line_record::kind::keyword) continue;
        if (it->block_keyword >= 0) {
          block = it->block_keyword;
          break;
        }
      }
    }
  }
  json items = json::array();
  // Items carry their own range, as an editor may not count the leading dash as part of the word
  // and would then insert a second one.
  const json edit_range = range_of(doc->second.lines, at.line, typed);
  const std::string so_far = line.substr(typed.begin, typed.end - typed.begin);
  if (position == 0 && !so_far.empty() && so_far[0] == '-') {
    const option_list opts = block_options(block);
    const block_doc* b = guide_.block(keyword_name(block));
    for (int i = 0; i < opts.count; ++i) {
      const std::string name = opts.names[i];
      json item = {{"label", "-" + name},
                   {"kind", 10},
                   {"filterText", "-" + name},
                   {"textEdit", {{"range", edit_range}, {"newText", "-" + name}}}};
      if (b != nullptr) {
        if (const option_doc* o = guide_.option(keyword_name(block), name)) {
          if (!o->cells.empty()) item["detail"] = o->cells.front().second;
          item["documentation"] = {{"kind", "markdown"}, {"value", option_hover(*b, *o)}};
        }
      }
      items.push_back(item);
      // A second item offers the zone with its six numbers as a snippet with places to fill in.
      if (name == std::string("zone")) {
        items.push_back({{"label", "-zone x1 y1 z1 x2 y2 z2"},
                         {"kind", 15},
                         {"filterText", "-zone"},
                         {"insertTextFormat", 2},
                         {"detail", "a zone: its two corners"},
                         {"textEdit", {{"range", edit_range},
                                       {"newText", "-zone ${1:x1} ${2:y1} ${3:z1} ${4:x2} ${5:y2} ${6:z2}"}}}});
      }
    }
  } else if (position == 1 && !words.empty() && line[words.front().begin] == '-') {
    // The fixed words of the option the line begins with.
    const std::string typed_option = line.substr(words.front().begin + 1,
                                                 words.front().end - words.front().begin - 1);
    int n = -1;
    const option_list opts = block_options(block);
    // The option may be abbreviated; words are offered if it matches exactly one, and n is then
    // its index in the list.
    if (find_option(typed_option, opts, n, false) == 1) {
      if (const option_doc* o = guide_.option(keyword_name(block), opts.names[n])) {
        for (const std::string& wd : option_words(*o)) {
          items.push_back({{"label", wd},
                           {"kind", 12},
                           {"detail", "-" + std::string(opts.names[n])},
                           {"textEdit", {{"range", edit_range}, {"newText", wd}}}});
        }
      }
    }
  } else if (position == 0) {
    // A whole block as the user guide's example gives it.
    for (const block_doc& b : guide_.blocks()) {
      // An example is stored only if it begins with one of the block's keywords, so front() below
      // has something to return.
      if (b.example.empty()) continue;
      std::string body;
      for (const std::string& l : b.example) {
        if (!body.empty()) body += "\n";
        for (const char ch : l) {
          // These characters have a meaning in snippets and need a backslash to be inserted as
          // they are: "a$b" becomes "a\$b". The "$0" added below is meant as syntax and sets the
          // cursor behind the block.
          if (ch == '$' || ch == '}' || ch == '\\') body += '\\';
          body += ch;
        }
      }
      items.push_back({{"label", b.keywords.front() + " block"},
                       {"kind", 15},
                       {"filterText", b.keywords.front()},
                       {"insertTextFormat", 2},
                       {"detail", b.what + " (user guide, section " + b.section + ")"},
                       {"textEdit", {{"range", edit_range}, {"newText", body + "$0"}}}});
    }
    for (const block_doc& b : guide_.blocks()) {
      for (const std::string& k : b.keywords) {
        // Leaves out words of the guide's table that the program's own keyword table does not
        // have.
        if (keyword_number(k) < 0) continue;
        items.push_back({{"label", k},
                         {"kind", 14},
                         {"detail", b.what},
                         {"textEdit", {{"range", edit_range}, {"newText", k}}}});
      }
    }
  } else if (position == 1 && block == KW_UNITS) {
    for (const unit_doc& u : guide_.units()) {
      for (const std::string& wd : u.words) {
        items.push_back({{"label", wd},
                         {"kind", 12},
                         {"detail", u.meaning + ", " + u.factor},
                         {"textEdit", {{"range", edit_range}, {"newText", wd}}}});
      }
    }
  }
  return items;
}

// Builds a tree of periods, blocks and definitions from the last analysis. Periods carry helper
// keys beginning with two underscores while the tree grows; they are erased before it is returned.
json server::document_symbols(const json& params) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string uri = params.at("textDocument").at("uri");
  const auto doc = documents_.find(uri);
  const auto a = analysis_of(uri);
  if (doc == documents_.end() || !a) return json::array();
  const std::vector<std::string>& lines = doc->second.lines;
  const auto it = a->files.find(a->transport_file);
  if (it == a->files.end()) return json::array();
  const line_map& map = it->second;
  const auto span = [&](int first, int last) {
    // The text may have become shorter since the analysis, so the last line is limited to what is
    // there now. The range ends behind that line's last character.
    const int l = std::min(last, static_cast<int>(lines.size())) - 1;
    const std::size_t end = l >= 0 && l < static_cast<int>(lines.size())
                                ? lines[static_cast<std::size_t>(l)].size()
                                : 0;
    return json{{"start", position(lines, first - 1, 0)}, {"end", position(lines, l, end)}};
  };
  // Blocks: a keyword line to the last line read before the next.
  struct block_span {
    int keyword, first, last, period;
  };
  std::vector<block_span> blocks;
  for (std::size_t l = 0; l < map.size(); ++l) {
    for (const line_piece& p : map[l]) {
      if (p.what == line_record::kind::keyword && !p.continuation) {
        blocks.push_back({p.keyword, p.first_line, p.last_line, p.period});
      } else if (p.what != line_record::kind::skipped && !blocks.empty() &&
                 p.block_line == blocks.back().first) {
        blocks.back().last = static_cast<int>(l + 1);
      }
    }
  }
  json periods = json::array();
  for (const block_span& b : blocks) {
    // A new period node starts when the number changes, so neighbouring blocks of one period share
    // a node.
    if (periods.empty() || periods.back()["__period"] != b.period) {
      json period = {{"name", "Period " + std::to_string(b.period + 1)},
                     {"kind", 3},
                     {"__period", b.period},
                     {"__first", b.first},
                     {"children", json::array()}};
      periods.push_back(period);
    }
    // Taken after the push above, since growing the array can move its elements.
    json& period = periods.back();
    json children = json::array();
    for (const lsp::definition& d : a->definitions) {
      if (d.line < b.first || d.line > b.last) continue;
      std::string detail;
      if (d.line <= static_cast<int>(lines.size())) {
        const std::string& text = lines[static_cast<std::size_t>(d.line - 1)];
        const std::vector<word> ws = words_of(text, 0, text.size());
        // From the first word to the last, which drops the indent and a comment at the end.
        if (!ws.empty()) detail = text.substr(ws.front().begin, ws.back().end - ws.front().begin);
      }
      children.push_back({{"name", keyword_name(d.keyword) + " definition " + std::to_string(d.number)},
                          {"detail", detail + ", line " + std::to_string(d.line)},
                          {"kind", 19},
                          {"range", span(d.line, d.last_line)},
                          {"selectionRange", span(d.line, d.line)}});
    }
    period["children"].push_back({{"name", keyword_name(b.keyword)},
                                   {"detail", "line " + std::to_string(b.first)},
                                   {"kind", 2},
                                   {"range", span(b.first, b.last)},
                                   {"selectionRange", span(b.first, b.first)},
                                   {"children", children}});
    // Overwritten by each block, so the period ends where its last block does; the ranges are
    // worked out after the loop for that reason.
    period["__last"] = b.last;
  }
  for (json& p : periods) {
    p["range"] = span(p["__first"].get<int>(), p["__last"].get<int>());
    p["selectionRange"] = span(p["__first"].get<int>(), p["__first"].get<int>());
    p.erase("__period");
    p.erase("__first");
    p.erase("__last");
  }
  return periods;
}

json server::folding_ranges(const json& params) {
  // document_symbols() takes the mutex itself, so this function must not hold it.
  json symbols = document_symbols(params);
  json out = json::array();
  for (const json& period : symbols) {
    for (const json& block : period["children"]) {
      const int first = block["range"]["start"]["line"];
      const int last = block["range"]["end"]["line"];
      // A block of one line has nothing to fold.
      if (last > first) out.push_back({{"startLine", first}, {"endLine", last}, {"kind", "region"}});
    }
  }
  return out;
}

// Leads from the word after `file` to the top of the file it names. A relative name is resolved
// against the deck's folder. Any other word gives null.
json server::definition(const json& params) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string uri = params.at("textDocument").at("uri");
  const auto doc = documents_.find(uri);
  if (doc == documents_.end()) return nullptr;
  const place at = place_of(params, doc->second.lines);
  if (at.line < 0 || at.line >= static_cast<int>(doc->second.lines.size())) return nullptr;
  const std::string& line = doc->second.lines[static_cast<std::size_t>(at.line)];
  std::size_t index = 0;
  const auto seg = segment_of(line, at.byte, index);
  const std::vector<word> words = words_of(line, seg.first, seg.second);
  // A property or head file: the word after `file`.
  for (std::size_t i = 1; i < words.size(); ++i) {
    // A cursor at the word's end counts as on it. Words have a separator between them, so no more
    // than one can match.
    if (at.byte < words[i].begin || at.byte > words[i].end) continue;
    const std::string before = lower(line.substr(words[i - 1].begin, words[i - 1].end - words[i - 1].begin));
    if (before != "file") break;
    const std::string name = line.substr(words[i].begin, words[i].end - words[i].begin);
    const std::string path = join_path(directory_of(uri_to_path(uri)), name);
    const std::string target = path_to_uri(path);
    // A file that is open in the editor is accepted even if it is not on disk; another one must be
    // readable, so that the editor is not sent to a missing file.
    if (documents_.count(target) == 0 && ::access(path.c_str(), R_OK) != 0) return nullptr;
    const json start = {{"line", 0}, {"character", 0}};
    return {{"uri", target}, {"range", {{"start", start}, {"end", start}}}};
  }
  return nullptr;
}

namespace {

// Whole-line replacements as the protocol's text edits.
json text_edits(const std::vector<std::string>& lines, const std::vector<line_edit>& edits) {
  json out = json::array();
  for (const line_edit& e : edits) {
    const std::string& old = lines[static_cast<std::size_t>(e.line)];
    out.push_back({{"range", range_of(lines, e.line, word{0, old.size()})}, {"newText", e.text}});
  }
  return out;
}

// True when the client's `only` list (none: all) takes actions of `kind`.
bool kind_wanted(const json& params, const std::string& kind) {
  if (!params.contains("context") || !params["context"].contains("only")) return true;
  for (const json& k : params["context"]["only"]) {
    if (!k.is_string()) continue;
    const std::string want = k;
    // A wanted kind includes its subkinds: "refactor" takes "refactor.rewrite". The dot keeps a
    // mere beginning such as "refactor.re" from matching.
    if (kind == want || kind.rfind(want + ".", 0) == 0) return true;
  }
  return false;
}

}  // namespace

json server::formatting(const json& params) {
  // A unique_lock because current_analysis() may release the mutex during its run. Formatting
  // needs an analysis of exactly this text; with an older one, edits would land on the wrong
  // lines.
  std::unique_lock<std::mutex> lock(mutex_);
  const std::string uri = params.at("textDocument").at("uri");
  std::vector<std::string> lines;
  const auto a = current_analysis(uri, lock, lines);
  if (!a) return json::array();
  return text_edits(lines, lay_out(lines, *a, layout_mode::canonical));
}

json server::code_actions(const json& params) {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::string uri = params.at("textDocument").at("uri");
  const int first = params.at("range").at("start").at("line");
  const int last = params.at("range").at("end").at("line");
  json actions = json::array();
  // Looks through the fixes of all decks, because a message of one deck can lie in another file
  // that it reads.
  for (const auto& [deck, state] : decks_) {
    if (!kind_wanted(params, "quickfix")) break;
    for (const deck_state::fix& f : state.fixes) {
      if (f.uri != uri) continue;
      const int line = f.range["start"]["line"];
      // Compares whole lines: a fix is offered wherever the cursor stands on its line.
      if (line < first || line > last) continue;
      actions.push_back(
          {{"title", "Replace with '" + f.replacement + "'"},
           {"kind", "quickfix"},
           {"isPreferred", true},
           {"diagnostics", json::array({f.diagnostic})},
           {"edit", {{"changes", {{uri, json::array({{{"range", f.range}, {"newText", f.replacement}}})}}}}}});
    }
  }
  if (is_deck_uri(uri) && kind_wanted(params, "refactor.rewrite")) {
    std::vector<std::string> lines;
    // Comes after the loop over the decks, since the mutex may be released here and the map may
    // then change.
    const auto a = current_analysis(uri, lock, lines);
    const std::vector<line_edit> edits =
        a ? lay_out(lines, *a, layout_mode::names_only) : std::vector<line_edit>();
    // Offered on the lines of an abbreviated name, it writes every name of
    // the deck in full.
    const bool here = std::any_of(edits.begin(), edits.end(), [&](const line_edit& e) {
      return e.line >= first && e.line <= last;
    });
    if (here) {
      actions.push_back({{"title", "Expand abbreviated option names"},
                         {"kind", "refactor.rewrite"},
                         {"edit", {{"changes", {{uri, text_edits(lines, edits)}}}}}});
    }
  }
  return actions;
}

}  // namespace dr::lsp
