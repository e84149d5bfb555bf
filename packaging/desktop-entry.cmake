# SPDX-License-Identifier: GPL-3.0-or-later
# Part of `cmake --install`: writes the desktop entry for the prefix it installs to and
# installs it. A program folder on the default PATH of a login (/usr/bin, /usr/games, the
# same under /usr/local; /app/bin in a Flatpak) is started by name; any other (~/.local/bin, /opt/...) by the
# full path, so the menu entry works before the folder is on the PATH of a new login.
# Then, outside a staged install (DESTDIR), the folder's desktop database is refreshed
# where update-desktop-database exists, so the menu shows the entry at once.
# In: MIRDA_DESKTOP_IN, MIRDA_DESKTOP_OUT, MIRDA_BINDIR, MIRDA_APPSDIR (relative to the
# prefix or absolute), and CMAKE_INSTALL_PREFIX as cmake --install sets it.
foreach(v BINDIR APPSDIR)
  if(IS_ABSOLUTE "${MIRDA_${v}}")
    set(full_${v} "${MIRDA_${v}}")
  else()
    set(full_${v} "${CMAKE_INSTALL_PREFIX}/${MIRDA_${v}}")
  endif()
  cmake_path(NORMAL_PATH full_${v})
  string(REGEX REPLACE "(.)/$" "\\1" full_${v} "${full_${v}}")
endforeach()
set(on_path /usr/bin /usr/games /usr/local/bin /usr/local/games /bin /app/bin)  # (/app/bin: Flatpak)
list(FIND on_path "${full_BINDIR}" on_path_index)
if(on_path_index GREATER -1)
  set(MIRDA_EXEC "mirda")
  set(MIRDA_TRYEXEC "mirda")
else()
  set(MIRDA_TRYEXEC "${full_BINDIR}/mirda")
  # An Exec argument with reserved characters is quoted, with \ " ` $ escaped.
  set(exec "${full_BINDIR}/mirda")
  if(exec MATCHES "[^A-Za-z0-9_./+-]")
    string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" exec "${exec}")
    set(exec "\"${exec}\"")
  endif()
  # The desktop file's own escapes: a backslash is written twice.
  string(REPLACE "\\" "\\\\" MIRDA_EXEC "${exec}")
endif()
configure_file("${MIRDA_DESKTOP_IN}" "${MIRDA_DESKTOP_OUT}" @ONLY)
file(INSTALL DESTINATION "${full_APPSDIR}" TYPE FILE FILES "${MIRDA_DESKTOP_OUT}")
if("$ENV{DESTDIR}" STREQUAL "")
  find_program(MIRDA_UPDATE_DESKTOP_DATABASE update-desktop-database)
  if(MIRDA_UPDATE_DESKTOP_DATABASE)
    execute_process(COMMAND "${MIRDA_UPDATE_DESKTOP_DATABASE}" -q "${full_APPSDIR}")
  endif()
endif()
