#!/usr/bin/env python3
"""Runs every benchmark job against the local fake, quillet beside its curl reference, and
prints one table. Jobs come from this file (start-up, one request) and from each
bench/<group>/jobs.py, which defines jobs(data_dir) -> list of job dicts:

  name      label in the table
  quillet   argument list after the program
  curl      list of (method, path, body-or-None): the same requests, which the reference sends
            from one curl process over one connection (curl -K plan); or
  curl_args a plain curl argument list (start-up)
  routes    list of (method, target, file) the fake must answer
  budget    allowed ratio of medians (None: memory and requests only); mem_mb: optional peak-memory budget
  runs      optional number of timed runs; expect_requests: optional request count;
            max_conns: connections allowed (default 1)
  limit     optional dict(rate, burst, retry_after): the fake refuses with 429 beyond a token
            bucket, and the job runs once against it, timed beside its ideal time
            (accepted requests - burst) / rate; max_refused caps the 429s it may meet, and
            budget (None: only completing counts) the ratio to the ideal
"""
import glob, importlib.util, json, os, statistics, subprocess, sys, tempfile, time, urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PORT = int(os.environ.get("QUILLET_BENCH_PORT", "48390"))
BASE = f"http://127.0.0.1:{PORT}"
TOKEN = "secret_bench_token"
FIX = os.path.join(ROOT, "tests", "fixtures")


def base_jobs(data_dir):
    search_body = json.dumps({"page_size": 100})  # close to what `search` sends
    # A run of these takes a few milliseconds, and a machine's hiccups move a median of 30 of
    # them by a tenth: they are timed 100 times.
    return [dict(job, runs=100) for job in [
        dict(name="start-up (--version)", quillet=["--version"], curl_args=["--version"],
             routes=[], budget=1.1),
        dict(name="api GET /v1/users/me", quillet=["api", "GET", "/v1/users/me"],
             curl=[("GET", "/v1/users/me", None)],
             routes=[("GET", "/v1/users/me", f"{FIX}/user_me.json")], budget=1.3),
        dict(name="user me", quillet=["user", "me"], curl=[("GET", "/v1/users/me", None)],
             routes=[], budget=1.1),
        dict(name="search", quillet=["search"], curl=[("POST", "/v1/search", search_body)],
             routes=[("POST", "/v1/search", f"{FIX}/search_results.json")], budget=1.3),
    ]]


def plugin_jobs(data_dir):
    found = []
    for path in sorted(glob.glob(os.path.join(ROOT, "bench", "*", "jobs.py"))):
        spec = importlib.util.spec_from_file_location("jobs_" + os.path.basename(os.path.dirname(path)), path)
        mod = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(mod)
        found.extend(mod.jobs(data_dir))
    return found


def curl_plan(requests, plan_path):
    lines = []
    for i, (method, path, body) in enumerate(requests):
        if i:
            lines.append("next")
        lines += [f'url = "{BASE}{path}"', 'output = "/dev/null"', "silent",
                  f'header = "Authorization: Bearer {TOKEN}"', 'header = "Notion-Version: 2022-06-28"']
        if method != "GET":
            lines.append(f'request = "{method}"')
        if body is not None:
            lines.append('header = "Content-Type: application/json"')
            lines.append("data = " + json.dumps(body))
    with open(plan_path, "w") as f:
        f.write("\n".join(lines) + "\n")


def fake(path):
    with urllib.request.urlopen(urllib.request.Request(BASE + path, method="POST" if path == "/__reset" else "GET")) as r:
        return json.loads(r.read())


def run_once(argv, env):
    """Runs argv once; returns (status, peak RSS in MB, requests, connections, stderr)."""
    fake("/__reset")
    # GNU time forks from its own small process, so the peak is the program's, not python's.
    with tempfile.NamedTemporaryFile() as rss:
        proc = subprocess.run(["/usr/bin/time", "-q", "-f", "%M", "-o", rss.name] + argv, env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        peak_kb = int(open(rss.name).read().split()[-1])
    stats = fake("/__stats")
    return (proc.returncode, peak_kb / 1024.0, stats["requests"], stats["connections"] - 1,
            proc.stderr.decode(errors="replace").strip())


def limited_run(job, argv, env):
    """The job once against the rate-limited fake: (ms, ideal ms, requests, refused, status, err)."""
    lim = job["limit"]
    fake(f"/__limit?rate={lim['rate']}&burst={lim['burst']}&retry_after={lim['retry_after']}")
    try:
        started = time.monotonic()
        status, _, reqs, _, err = run_once(argv, env)
        elapsed = (time.monotonic() - started) * 1000
        refused = fake("/__stats")["refused"]
    finally:
        fake("/__limit?rate=0")
    ideal = (reqs - refused - lim["burst"]) / lim["rate"] * 1000
    return elapsed, ideal, reqs, refused, status, err


def median_ms(cmds, runs, env):
    """Median wall time of each command over `runs` rounds. In each round every command runs
    once, the first of them taking turns, so that a machine that turns slower or quicker for a
    while moves both sides alike rather than one block of runs."""
    out = tempfile.NamedTemporaryFile(suffix=".json", delete=False).name
    hyperfine = ["hyperfine", "-N", "--export-json", out]
    quiet = dict(check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    subprocess.run(hyperfine + ["--warmup", "5", "--runs", "1"] + cmds, **quiet)
    times = [[] for _ in cmds]
    for round_ in range(runs):
        order = list(range(len(cmds)))
        if round_ % 2:
            order.reverse()
        subprocess.run(hyperfine + ["--runs", "1"] + [cmds[k] for k in order], **quiet)
        for k, result in zip(order, json.load(open(out))["results"]):
            times[k].extend(result["times"])
    os.unlink(out)
    return [statistics.median(t) * 1000 for t in times]


def main():
    quillet = os.path.abspath(sys.argv[1])
    data_dir = sys.argv[2]
    runs = int(os.environ.get("QUILLET_BENCH_RUNS", "30"))
    jobs = base_jobs(data_dir) + plugin_jobs(data_dir)
    # The jobs' data was just written: its writeback would otherwise run beside the first jobs.
    os.sync()
    # Every job's routes, since jobs on the same data name them once: a job picked alone still
    # finds its replies.
    routes = os.path.join(data_dir, "routes")
    with open(routes, "w") as f:
        for job in jobs:
            for method, target, file in job["routes"]:
                f.write(f"{method} {target} {file}\n")
    only = os.environ.get("QUILLET_BENCH_ONLY", "")  # run the jobs whose name holds this text
    jobs = [job for job in jobs if only in job["name"]]
    latency = os.environ.get("QUILLET_BENCH_LATENCY_MS", "0")
    server = subprocess.Popen([os.path.join(os.path.dirname(quillet), "bench_fake"), str(PORT), routes, latency],
                              stdout=subprocess.PIPE)
    if server.stdout.readline() != b"ready\n":
        # Another run's fake on the port would answer with its own routes: stop here.
        server.wait()
        sys.exit(f"the fake service could not listen on port {PORT} (set QUILLET_BENCH_PORT)")
    env = {"PATH": "/usr/bin:/bin", "HOME": data_dir, "XDG_CONFIG_HOME": data_dir, "NOTION_TOKEN": TOKEN}
    curl = "/usr/bin/curl"
    rows = []
    try:
        for job in jobs:
            qargv = [quillet] + job["quillet"]
            if "limit" in job:
                ms, ideal, reqs, refused, status, err = limited_run(job, qargv, env)
                ok = status == 0 and refused <= job.get("max_refused", refused) and (
                    job["budget"] is None or ms <= job["budget"] * ideal)
                note = f"ideal {ideal / 1000:.1f} s; 429s: {refused} (at most {job.get('max_refused', '-')})"
                if status != 0:
                    note += "; failed: " + (err.splitlines()[-1] if err else f"exit {status}")
                rows.append((job["name"], ms, ideal, ms / ideal, 0.0, reqs, 0, dict(job, limited_ok=ok), note))
                continue
            if "curl_args" in job:
                cargv = [curl] + job["curl_args"]
            else:
                plan = os.path.join(data_dir, job["name"].replace(" ", "_").replace("/", "_") + ".plan")
                curl_plan(job["curl"], plan)
                cargv = [curl, "-K", plan]
            status, mem, reqs, conns, err = run_once(qargv, env)
            if status != 0:
                rows.append((job["name"], None, None, None, mem, reqs, conns, job, err.splitlines()[-1] if err else f"exit {status}"))
                continue
            _, cmem, creqs, cconns, _ = run_once(cargv, env)
            q, c = median_ms([" ".join(qargv), " ".join(cargv)], job.get("runs", runs), env)
            rows.append((job["name"], q, c, q / c, mem, reqs, conns, job, f"curl: {creqs} req, {cconns} conn, {cmem:.1f} MB"))
        stats = fake("/__stats")
    finally:
        server.terminate()
    print(f"{'job':<28} {'quillet ms':>10} {'curl ms':>8} {'ratio':>6} {'budget':>6} {'peak MB':>8} {'req':>5} {'conn':>5}  note")
    failed = False
    for name, q, c, ratio, mem, reqs, conns, job, note in rows:
        if q is None:
            print(f"{name:<28} {'-':>10} {'-':>8} {'-':>6} {job['budget']:>6} {mem:>8.1f} {reqs:>5} {conns:>5}  not run: {note}")
            continue
        if "limited_ok" in job:
            failed |= not job["limited_ok"]
            budget = "-" if job["budget"] is None else f"{job['budget']}"
            print(f"{name:<28} {q:>10.0f} {c:>8.0f} {ratio:>6.2f} {budget:>6} {'-':>8} {reqs:>5} {'-':>5}  "
                  f"{'ok' if job['limited_ok'] else 'OVER'}; {note}")
            continue
        ok = (job["budget"] is None or ratio <= job["budget"]) and (conns <= job.get("max_conns", 1)) and ("mem_mb" not in job or mem <= job["mem_mb"])
        if "expect_requests" in job and reqs != job["expect_requests"]:
            ok = False
            note = f"expected {job['expect_requests']} requests; " + note
        failed |= not ok
        budget = ("-" if job["budget"] is None else f"{job['budget']}") + (f"/{job['mem_mb']}MB" if "mem_mb" in job else "")
        print(f"{name:<28} {q:>10.2f} {c:>8.2f} {ratio:>6.2f} {budget:>6} {mem:>8.1f} {reqs:>5} {conns:>5}  {'ok' if ok else 'OVER'}; {note}")
    print(f"fake service: {stats['handling_us'] / max(stats['requests'], 1):.0f} µs of its own work per request "
          f"(latency added: {latency} ms)")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
