#pragma once
#include <cstdint>
#include <utility>

// The most memory the game's files may make the player hold at once: the pictures of every
// image object, the sounds, the object table, the maps and texts of the scene, together with
// the file bytes and decoding buffers of whatever is being loaded. Games made for this player
// ran at 640 x 480 in 16 or 32 bits and fit in a few tens of megabytes; 512 MiB leaves room
// for the largest picture the readers accept (see kMaxPicturePixels) while a hostile file,
// however small, can never make the player ask for more. A load that would go beyond it fails
// as that file's own failure, before anything is allocated.
inline constexpr uint64_t kLoadBudgetBytes = uint64_t(512) << 20;

class MemoryBudget {
 public:
  explicit MemoryBudget(uint64_t limit = kLoadBudgetBytes) : limit_(limit) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  uint64_t Limit() const { return limit_; }
  uint64_t Held() const { return held_; }
  uint64_t Left() const { return held_ < limit_ ? limit_ - held_ : 0; }
  bool Fits(uint64_t bytes) const { return bytes <= Left(); }
  // Tests lower the limit to reach it with small files.
  void SetLimit(uint64_t limit) { limit_ = limit; }

 private:
  friend class BudgetLease;
  uint64_t limit_;
  uint64_t held_ = 0;
};

// Bytes taken from a budget by one owner (an image object, a sound, the scene's tables, a
// buffer while a file loads), given back when the lease is released or ends. Move-only.
class BudgetLease {
 public:
  BudgetLease() = default;
  explicit BudgetLease(MemoryBudget& budget) : budget_(&budget) {}
  BudgetLease(BudgetLease&& other) noexcept
      : budget_(other.budget_), bytes_(std::exchange(other.bytes_, 0)) {}
  BudgetLease& operator=(BudgetLease&& other) noexcept {
    if (this != &other) {
      Release();
      budget_ = other.budget_;
      bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
  }
  ~BudgetLease() { Release(); }

  // A new, empty lease of the same budget: bytes taken on trial, absorbed once they stay.
  BudgetLease Fresh() const { return budget_ ? BudgetLease(*budget_) : BudgetLease(); }

  // Adds `bytes` to the lease; false, and nothing taken, when the budget has not that much
  // left (or the lease belongs to no budget).
  [[nodiscard]] bool Take(uint64_t bytes) {
    if (!budget_ || !budget_->Fits(bytes)) return false;
    budget_->held_ += bytes;
    bytes_ += bytes;
    return true;
  }
  // Moves everything `other` holds into this lease; a lease of no budget yet takes other's.
  void Absorb(BudgetLease& other) {
    if (!budget_) budget_ = other.budget_;
    if (other.budget_ != budget_) return;
    bytes_ += std::exchange(other.bytes_, 0);
  }
  void Release() {
    if (budget_) budget_->held_ -= bytes_;
    bytes_ = 0;
  }
  uint64_t Bytes() const { return bytes_; }

 private:
  MemoryBudget* budget_ = nullptr;
  uint64_t bytes_ = 0;
};
