# The language server: the user guide built into the library (its keyword,
# option and unit tables are the hover texts and completions), and the
# program.
report_asset(user_guide ${PROJECT_SOURCE_DIR}/docs/user-guide.md)
target_sources(diruderero_core PRIVATE ${report_assets_dir}/user_guide.cc)
add_executable(diruderero-lsp src/lsp/main.cc)
target_link_libraries(diruderero-lsp PRIVATE diruderero_core)
