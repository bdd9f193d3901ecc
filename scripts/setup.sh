#!/usr/bin/env bash
# Installs the Debian packages Quillbay needs to build, test and run. Does nothing when they are
# all present already.
set -euo pipefail

# btrfs-progs: the tests make a btrfs image to show what deleting a reflinked copy frees.
# fuse3, libfuse3-dev, pkgconf: the tests mount a FUSE file system whose reads never return.
# fuse-overlayfs: the tests remove files of an overlay's lower layer through it.
# docker.io, busybox-static: the tests start a container daemon of their own and build images from
# a static busybox, to check what the container-data rows offer and what pruning them frees.
# libgit2-dev: the folder scans and the cleaner read which files a git repository tracks.
# git: the tests make real repositories, worktrees and submodules.
# golang-go, zip: the tests put a module in Go's module cache with the real `go install`.
packages=(qt6-base-dev libssl-dev libgtest-dev libgmock-dev ninja-build cmake g++ xvfb xauth
          fonts-inter fonts-material-design-icons-iconfont dbus clang-format btrfs-progs
          fuse3 libfuse3-dev pkgconf fuse-overlayfs docker.io busybox-static libgit2-dev git
          golang-go zip)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
else
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
