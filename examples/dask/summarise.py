#!/usr/bin/env python3
"""Summarise many host profiles on a Dask cluster, then merge the shards.

The profiles under the directories given (their *.json regular files,
symbolic links to directories not followed, sorted by path in byte order
as `accel-props summary DIR` sorts them) are cut into contiguous shards;
each shard is a task that runs

    accel-props summary --format json --null --files-from -

with its paths on standard input, and the client merges the tasks'
summaries with `accel-props summary --merge`. The result is byte for byte
that of `accel-props summary DIR` on one machine, for a tree with no
*.json entry that the walk skips (a FIFO, a dangling link: a shard lists
only regular files, and does not name them as skipped).

Every worker needs accel-props and the profiles at the same paths (a shared
file system). Debian: apt-get install python3-distributed.

    summarise.py --local 3 --shards 12 profiles/ > summary.txt
    summarise.py --scheduler tcp://10.0.0.5:8786 --format json profiles/ > summary.json
"""

import argparse
import contextlib
import os
import subprocess
import sys
import tempfile

from distributed import Client, LocalCluster


def profiles(directories):
    """The paths (bytes) of the *.json regular files under each directory."""
    paths = []
    for directory in directories:
        found = []
        for root, _, files in os.walk(os.fsencode(directory)):
            for name in files:
                path = os.path.join(root, name)
                if name.endswith(b".json") and os.path.isfile(path):
                    found.append(path)
        paths.extend(sorted(found))
    return paths


def shards(paths, count):
    """`paths` cut into up to `count` contiguous runs of near-equal size."""
    count = max(1, min(count, len(paths)))
    return [paths[k * len(paths) // count:(k + 1) * len(paths) // count] for k in range(count)]


def summarise_shard(accel_props, paths, jobs):
    """Runs on a worker: the JSON summary of one shard."""
    run = subprocess.run(
        [accel_props, "summary", "--format", "json", "--jobs", str(jobs), "--null",
         "--files-from", "-"],
        input=b"\0".join(paths), capture_output=True, check=False)
    if run.returncode != 0:
        raise RuntimeError(f"accel-props exited with {run.returncode}: "
                           f"{run.stderr.decode(errors='replace').strip()}")
    return run.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("directories", nargs="+", help="directories of profiles")
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--scheduler", help="the address of a running Dask scheduler")
    where.add_argument("--local", type=int, metavar="N",
                       help="start a cluster of N worker processes on this machine")
    parser.add_argument("--shards", type=int, default=0,
                        help="tasks to cut the profiles into (default: 4 per worker)")
    parser.add_argument("--jobs", type=int, default=1,
                        help="accel-props worker processes per task (default: 1)")
    parser.add_argument("--format", choices=["table", "json", "html"], default="table")
    parser.add_argument("--accel-props", default="accel-props",
                        help="the program, as each worker finds it")
    args = parser.parse_args()

    paths = profiles(args.directories)
    with tempfile.TemporaryDirectory(prefix="summarise-") as work:
        with contextlib.ExitStack() as stack:
            cluster = args.scheduler
            if args.local:
                # Loopback only and no dashboard: nothing listens beyond this machine.
                cluster = stack.enter_context(LocalCluster(
                    n_workers=args.local, processes=True, threads_per_worker=1,
                    host="127.0.0.1", dashboard_address=None, local_directory=work))
            client = stack.enter_context(Client(cluster))
            workers = len(client.scheduler_info()["workers"]) or 1
            cut = shards(paths, args.shards or 4 * workers)
            futures = client.map(summarise_shard, [args.accel_props] * len(cut), cut,
                                 [args.jobs] * len(cut), pure=False)
            print(f"summarise.py: {len(paths)} profiles in {len(cut)} shards on {workers} "
                  "workers", file=sys.stderr)
            summaries = []
            for k, summary in enumerate(client.gather(futures)):
                summaries.append(os.path.join(work, f"shard-{k}.json"))
                with open(summaries[-1], "wb") as out:
                    out.write(summary)
        merged = subprocess.run(
            [args.accel_props, "summary", "--merge", "--format", args.format, *summaries],
            capture_output=True, check=False)
    sys.stderr.buffer.write(merged.stderr)
    sys.stdout.buffer.write(merged.stdout)
    return merged.returncode

if __name__ == "__main__":
    sys.exit(main())
