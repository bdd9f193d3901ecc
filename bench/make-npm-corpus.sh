#!/usr/bin/env bash
# Builds the node_modules corpus the benchmarks run on: the dependencies of 12 typical JavaScript
# projects, installed from the npm registry three times over into separate folders (copy-1,
# copy-2, copy-3), about 188,000 files in all. Does nothing when the corpus is complete.
#
#   bench/make-npm-corpus.sh [DIR]      (default: $TMPDIR/quillbay-npm-corpus)
#
# The projects' own dependencies are pinned below; the packages they pull in are resolved as the
# registry stood on one day (--before), so every build of the corpus gets the same tree. Copies 2
# and 3 install from copy 1's lock file. Install scripts never run: they would download binaries
# from elsewhere, and nothing here needs the packages to work, only to be there.
set -euo pipefail

dir=${1:-${TMPDIR:-/tmp}/quillbay-npm-corpus}
before=2024-06-01

projects=(
    "react-vite @types/react@18.3.3 @types/react-dom@18.3.0 @vitejs/plugin-react@4.3.0 eslint@8.57.0 eslint-plugin-react-hooks@4.6.2 react@18.3.1 react-dom@18.3.1 typescript@5.4.5 vite@5.2.12"
    "express-api bcryptjs@2.4.3 cors@2.8.5 dotenv@16.4.5 express@4.19.2 helmet@7.1.0 jest@29.7.0 jsonwebtoken@9.0.2 mongoose@8.4.1 morgan@1.10.0 nodemon@3.1.2 supertest@7.0.0"
    "webpack-babel @babel/core@7.24.6 @babel/preset-env@7.24.6 @babel/preset-react@7.24.6 babel-loader@9.1.3 css-loader@7.1.2 html-webpack-plugin@5.6.0 sass@1.77.4 sass-loader@14.2.1 style-loader@4.0.0 webpack@5.91.0 webpack-cli@5.1.4 webpack-dev-server@5.0.4"
    "vue-app @vitejs/plugin-vue@5.0.5 @vue/test-utils@2.4.6 axios@1.7.2 typescript@5.4.5 vite@5.2.12 vitest@1.6.0 vue@3.4.27 vue-router@4.3.2 vue-tsc@2.0.19"
    "svelte-kit @sveltejs/adapter-auto@3.2.1 @sveltejs/kit@2.5.10 svelte@4.2.17 svelte-check@3.8.0 typescript@5.4.5 vite@5.2.12"
    "cli-tool chai@5.1.1 chalk@5.3.0 commander@12.1.0 eslint@9.4.0 inquirer@9.2.23 lodash@4.17.21 mocha@10.4.0 ora@8.0.1 prettier@3.2.5 sinon@18.0.0 yargs@17.7.2"
    "electron-app electron@30.0.9 electron-builder@24.13.3 react@18.3.1 react-dom@18.3.1 typescript@5.4.5"
    "react-native-lib @babel/core@7.24.6 @babel/runtime@7.24.6 metro-react-native-babel-preset@0.77.0 react@18.2.0 react-native@0.74.1"
    "koa-api @koa/router@12.0.1 dotenv@16.4.5 knex@3.1.0 koa@2.15.3 koa-bodyparser@4.4.1 pg@8.11.5"
    "ts-library @types/node@20.13.0 prettier@3.2.5 tsup@8.0.2 typescript@5.4.5 vitest@1.6.0"
    "socket-chat express@4.19.2 redis@4.6.14 socket.io@4.7.5 socket.io-client@4.7.5 uuid@9.0.1"
    "static-site @popperjs/core@2.11.8 autoprefixer@10.4.19 bootstrap@5.3.3 jquery@3.7.1 postcss-cli@11.0.0 sass@1.77.4"
)

if [ -f "$dir/.complete" ]; then
    echo "npm corpus ready: $dir"
    exit 0
fi
command -v npm >/dev/null || { echo "make-npm-corpus: npm is needed (apt-get install npm)" >&2; exit 1; }

npm_flags=(--ignore-scripts --no-audit --no-fund --loglevel=error)
rm -rf "$dir"
for line in "${projects[@]}"; do
    read -r name packages <<<"$line"
    first=$dir/copy-1/$name
    mkdir -p "$first"
    # package.json with the pinned versions, written by node so the JSON is well formed.
    # shellcheck disable=SC2086
    node -e '
        const [name, ...packages] = process.argv.slice(1);
        const dependencies = {};
        for (const p of packages) {
            const at = p.lastIndexOf("@");
            dependencies[p.slice(0, at)] = p.slice(at + 1);
        }
        console.log(JSON.stringify({ name, version: "1.0.0", private: true, dependencies }, null, 2));
    ' "$name" $packages >"$first/package.json"
    echo "installing $name"
    (cd "$first" && npm install --before "$before" "${npm_flags[@]}" >/dev/null)
    for copy in 2 3; do
        other=$dir/copy-$copy/$name
        mkdir -p "$other"
        cp "$first/package.json" "$first/package-lock.json" "$other/"
        (cd "$other" && npm ci --prefer-offline "${npm_flags[@]}" >/dev/null)
    done
done
touch "$dir/.complete"
echo "npm corpus: $dir, $(find "$dir" -type f | wc -l) files"
