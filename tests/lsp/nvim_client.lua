-- Neovim's built-in LSP client against diruderero-lsp: a deck with a
-- misspelt keyword gets the error at its line, the quick fix applied from
-- the server's code action clears it, and hover, completion and the
-- outline answer. Run by nvim_client.sh; LSP_PROGRAM and DECK name the
-- server and the deck.
local program, deck = os.getenv("LSP_PROGRAM"), os.getenv("DECK")
local failures = 0
local function check(ok, what)
  if not ok then
    failures = failures + 1
    io.stderr:write("FAIL: " .. what .. "\n")
  end
end

local function run()
  vim.cmd("edit " .. vim.fn.fnameescape(deck))
  local buf = vim.api.nvim_get_current_buf()
  local id = vim.lsp.start_client({name = "diruderero", cmd = {program},
                                   root_dir = vim.fn.fnamemodify(deck, ":h")})
  check(id ~= nil, "the client started")
  vim.lsp.buf_attach_client(buf, id)
  local errors = function()
    return vim.diagnostic.get(buf, {severity = vim.diagnostic.severity.ERROR})
  end
  check(vim.wait(15000, function() return #errors() > 0 end, 20), "diagnostics arrived")
  local lines = vim.api.nvim_buf_get_lines(buf, 0, -1, false)
  local misspelt
  for i, l in ipairs(lines) do
    if l:match("^MEDIAA") then misspelt = i - 1 end
  end
  local first = errors()[1]
  check(first ~= nil and first.lnum == misspelt and first.col == 0 and first.end_col == 6,
        "the error at the misspelt keyword's line " .. tostring(misspelt) .. ": " .. vim.inspect(first))
  check(first ~= nil and first.message:find("did you mean 'MEDIA'%?") ~= nil, "the suggestion")

  -- The quick fix.
  local params = {textDocument = {uri = vim.uri_from_bufnr(buf)},
                  range = {start = {line = misspelt, character = 0},
                           ["end"] = {line = misspelt, character = 6}},
                  context = {diagnostics = {}}}
  local answers = vim.lsp.buf_request_sync(buf, "textDocument/codeAction", params, 5000)
  local actions = answers and answers[id] and answers[id].result or {}
  check(#actions == 1 and actions[1].title == "Replace with 'MEDIA'", "one quick fix: " .. vim.inspect(actions))
  if actions[1] then vim.lsp.util.apply_workspace_edit(actions[1].edit, "utf-16") end
  check(vim.api.nvim_buf_get_lines(buf, misspelt, misspelt + 1, false)[1] == "MEDIA", "the line fixed")
  check(vim.wait(15000, function() return #errors() == 0 end, 20), "the errors cleared")

  -- Hover on the keyword, completion after a dash, the outline.
  local at = function(line, character)
    return {textDocument = {uri = vim.uri_from_bufnr(buf)},
            position = {line = line, character = character}}
  end
  answers = vim.lsp.buf_request_sync(buf, "textDocument/hover", at(misspelt, 2), 5000)
  local hover = answers and answers[id] and answers[id].result
  check(hover and hover.contents.value:find("^%*%*MEDIA%*%*: porous%-media properties") ~= nil,
        "hover: " .. vim.inspect(hover))
  vim.api.nvim_buf_set_lines(buf, misspelt + 1, misspelt + 1, false, {"    -poro"})
  answers = vim.lsp.buf_request_sync(buf, "textDocument/completion", at(misspelt + 1, 9), 5000)
  local items = answers and answers[id] and answers[id].result or {}
  local labels = {}
  for _, item in ipairs(items) do labels[item.label] = true end
  check(labels["-porosity"] and labels["-kx"] and not labels["-uniform"], "completion: " .. vim.inspect(labels))
  vim.api.nvim_buf_set_lines(buf, misspelt + 1, misspelt + 2, false, {})
  answers = vim.lsp.buf_request_sync(buf, "textDocument/documentSymbol",
                                     {textDocument = {uri = vim.uri_from_bufnr(buf)}}, 5000)
  local symbols = answers and answers[id] and answers[id].result or {}
  local names = {}
  for _, b in ipairs(symbols[1] and symbols[1].children or {}) do table.insert(names, b.name) end
  check(table.concat(names, " ") ==
        "TITLE UNITS GRID MEDIA HEAD_IC CHEMISTRY_IC SPECIFIED_VALUE_BC FLUID_PROPERTIES " ..
        "SOLUTION_METHOD PRINT_INITIAL PRINT_FREQUENCY PRINT_LOCATIONS TIME_CONTROL END",
        "outline: " .. table.concat(names, " "))
  vim.lsp.stop_client(id)
end

local ok, err = pcall(run)
if not ok then
  io.stderr:write("FAIL: " .. tostring(err) .. "\n")
  failures = failures + 1
end
if failures > 0 then vim.cmd("cquit 1") end
io.stdout:write("neovim: all passed\n")
vim.cmd("qall!")
