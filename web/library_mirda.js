// SPDX-License-Identifier: GPL-3.0-or-later
// Library functions of the runtime that the page replaces.
mergeInto(LibraryManager.library, {
  // fsync: the runtime would write the whole IndexedDB mount and sleep until it is done,
  // which a page that is going away never sees finished. The page writes each closed
  // file to IndexedDB at once anyway (and keeps what is pending in localStorage when it
  // goes), so a sync only checks the descriptor.
  fd_sync__deps: ['$SYSCALLS'],
  fd_sync: function (fd) {
    try {
      SYSCALLS.getStreamFromFD(fd);
      return 0;
    } catch (e) {
      return e.errno || 8;
    }
  },
});
