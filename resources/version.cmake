# The version information the executable carries, in one place. The project
# version is TICKORA_FILE_VERSION; the build writes all of it into a section
# of the executable's own (see versioninfo.cpp.in), where the About box reads
# it back from the file.
set(TICKORA_FILE_VERSION "2.0.0.118")        # fixed file and product version, and FileVersion
set(TICKORA_VERSION_BLOCK "080904E4")        # UK English, code page 1252
set(TICKORA_COMPANY_NAME "Quarvel Works")
set(TICKORA_LEGAL_COPYRIGHT "Copyright © 2026 Quarvel Works")
set(TICKORA_PRODUCT_VERSION_TEXT "1.0.0.0")  # the ProductVersion string
set(TICKORA_FILE_DESCRIPTION "")
set(TICKORA_INTERNAL_NAME "")
set(TICKORA_LEGAL_TRADEMARKS "")
set(TICKORA_ORIGINAL_FILENAME "")
set(TICKORA_PRODUCT_NAME "")
set(TICKORA_COMMENTS "")
