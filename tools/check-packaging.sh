#!/usr/bin/env bash
# Validates what the install target and the Windows resources carry.
set -euo pipefail
