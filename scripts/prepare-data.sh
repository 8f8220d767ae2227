#!/usr/bin/env bash
# Lays out the data root beside the program in build/: cw.ini (only when there is none, so the
# operator's settings survive), the folders sysdata/, 报表/, 快捷报表/ and 其他/, the shipped
# system databases that are missing, the manual 其他/kelvadrin.html, the forms workbook
# 其他/财务实用小表格.xlsx and the shipped quick reports of 快捷报表/, each when it is missing.
# Existing databases are never replaced, except the template database cwFrm.mdb and the blank
# account set cwWrk.mdb, which hold no data of the operator and are brought to the shipped
# content by every installation (in place, by make_shipped_dbs --update), so that new templates
# reach them; likewise the accounting systems' report-definition templates bbdy_zd<n>.xlsx are
# replaced by the shipped ones every time.  When cwWrk.mdb changes, cw.ini gets [general]
# upgrade=9: the program's next start brings every account set to the new blank set (its tables
# and saved queries), keeping its data.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAVRIX_BUILD_DIR:-$root/build}"

fail() {
    echo "无法准备数据文件夹 $build：$1" >&2
    exit 1
}

[ -d "$build" ] && [ -w "$build" ] || fail "文件夹不存在或不可写入"
[ -f "$build/cw.ini" ] || cp "$root/data/cw.ini" "$build/cw.ini" || fail "无法写入 cw.ini"
for sub in sysdata 报表 快捷报表 其他; do
    mkdir -p "$build/$sub" || fail "无法创建 $sub"
    [ -w "$build/$sub" ] || fail "$sub 不可写入"
done
if [ -d "$build/shipped" ]; then
    for db in "$build"/shipped/*.mdb; do
        [ -e "$db" ] || continue
        name="$(basename "$db")"
        # Brought up to date in place: a program copy that is running may have it open, and a
        # file renamed or copied over it would leave that copy on the old file.
        if [ "$name" = "cwFrm.mdb" ] && [ -e "$build/sysdata/$name" ]; then
            "$build/tools/make_shipped_dbs" --update "$build/sysdata/$name" "$db" \
                || fail "无法更新 $name"
        fi
        if [ "$name" = "cwWrk.mdb" ] && [ -e "$build/sysdata/$name" ]; then
            "$build/tools/make_shipped_dbs" --update "$build/sysdata/$name" "$db" "$build/cw.ini" \
                || fail "无法更新 $name"
        fi
        [ -e "$build/sysdata/$name" ] || cp "$db" "$build/sysdata/$name" || fail "无法复制 $name"
    done
    for book in "$build"/shipped/bbdy_zd*.xlsx; do
        [ -e "$book" ] || continue
        name="$(basename "$book")"
        # Copied beside and renamed over, so that no reader ever sees half a file.
        cp "$book" "$build/sysdata/.$name.new" && mv -f "$build/sysdata/.$name.new" "$build/sysdata/$name" \
            || fail "无法复制 $name"
    done
fi
[ -e "$build/其他/kelvadrin.html" ] || cp "$root/data/kelvadrin.html" "$build/其他/kelvadrin.html" \
    || fail "无法复制 kelvadrin.html"
if [ -d "$build/shipped" ]; then
    for book in "$build"/shipped/*.xlsx; do
        [ -e "$book" ] || continue
        name="$(basename "$book")"
        case "$name" in
            快捷表_*) folder=快捷报表 ;;
            财务实用小表格.xlsx) folder=其他 ;;
            *) continue ;;
        esac
        [ -e "$build/$folder/$name" ] || cp "$book" "$build/$folder/$name" || fail "无法复制 $name"
    done
fi
