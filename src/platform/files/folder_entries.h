#pragma once
#include <sys/types.h>

#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/files/game_names.h"

namespace platform {

// The entries of the game's folders, each folder read once and kept, so that finding a name
// in any letter case costs a look-up instead of a pass over the folder. A folder's entries
// are dropped when the player writes in it (Drop), and read again when its modification or
// change time shows that something else changed it. A folder too large to keep is passed
// over for each name instead.
class FolderEntries {
 public:
  // The real name of the entry of the open folder `dir` that `part` stands for, in this
  // order: the UTF-8 form's very bytes, an entry that differs from it only in ASCII letter
  // case, the CP932 form's very bytes, an entry that differs from those only in the case of
  // their single-byte letters. Of several entries of one kind, the first the folder lists.
  // `read` is called whenever the folder's whole list is read.
  std::optional<std::string> Find(int dir, const NamePart& part, const std::function<void()>& read);
  // Forgets what was kept of the open folder `dir`.
  void Drop(int dir);

 private:
  struct Kept {
    timespec modified{}, changed{};
    std::vector<std::string> names;
    // Folded name -> index in `names` of the first entry of that folded name: every entry
    // read as UTF-8, and the entries with bytes beyond ASCII also read as CP932.
    std::unordered_map<std::string, size_t> asUtf8, asCp932;
  };
  using Key = std::pair<dev_t, ino_t>;

  const Kept* Entries(int dir, const std::function<void()>& read);

  std::mutex mutex_;
  std::map<Key, Kept> kept_;
  size_t keptNames_ = 0;
};

}  // namespace platform
