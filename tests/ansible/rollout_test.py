#!/usr/bin/python3
"""The Ansible module end to end: real ansible-playbook, the example playbook
of docs/ansible, four hosts on the local connection, each its own emulated
machine. Usage: rollout_test.py SOURCE_DIR KORVPACK KORVINST"""

import os
import re
import subprocess
import sys
import tempfile

SOURCE, KORVPACK, KORVINST = sys.argv[1:4]
HOSTS = ["desk-1", "desk-2", "desk-3", "desk-4"]
RECAP = re.compile(r"^(\S+)\s*:\s*ok=(\d+)\s+changed=(\d+)\s+unreachable=(\d+)\s+failed=(\d+)", re.M)


def recap(output):
    """{host: (changed, failed)} from the PLAY RECAP."""
    return {m.group(1): (int(m.group(3)), int(m.group(5))) for m in RECAP.finditer(output)}


def expect(what, got, wanted, output):
    if got != wanted:
        sys.exit("%s: %r, not %r\n%s" % (what, got, wanted, output))
    print("%s: %s" % (what, " ".join("%s changed=%d failed=%d" % (h, *got[h]) for h in HOSTS)))


def main():
    work = tempfile.mkdtemp(prefix="korvinst-ansible-")
    installer = os.path.join(work, "tally-setup.exe")
    subprocess.run([KORVPACK, "build", os.path.join(SOURCE, "examples/sample/sample.manifest"),
                    "-o", installer, "--stub", KORVINST, "--quiet"], check=True)
    inventory = os.path.join(work, "inventory.ini")
    with open(inventory, "w") as f:
        f.write("[fleet]\n")
        for host in HOSTS:
            f.write("%s korvi_root=%s\n" % (host, os.path.join(work, host)))
        f.write("[fleet:vars]\nansible_connection=local\n"
                "ansible_python_interpreter=/usr/bin/python3\n")
    environment = dict(os.environ,
                       ANSIBLE_LIBRARY=os.path.join(SOURCE, "tools/ansible/library"),
                       ANSIBLE_HOME=os.path.join(work, "ansible-home"),
                       ANSIBLE_LOCAL_TEMP=os.path.join(work, "ansible-tmp"),
                       ANSIBLE_NOCOLOR="1", ANSIBLE_FORCE_COLOR="0",
                       ANSIBLE_HOST_KEY_CHECKING="False", ANSIBLE_RETRY_FILES_ENABLED="False")
    environment.pop("KORVI_ROOT", None)

    def play(*more):
        command = ["ansible-playbook", "-i", inventory,
                   os.path.join(SOURCE, "docs/ansible/rollout.yml"),
                   "-e", "installer=" + installer, "-e", "korvpack=" + KORVPACK, *more]
        done = subprocess.run(command, env=environment, capture_output=True, text=True)
        return done.stdout + done.stderr

    def readme(host):
        return os.path.join(work, host, "drive_c/APPS/TALLY/README.TXT")

    out = play()
    expect("first run", recap(out), {h: (1, 0) for h in HOSTS}, out)
    if not all(os.path.isfile(readme(h)) for h in HOSTS):
        sys.exit("first run: not installed everywhere\n" + out)
    out = play()
    expect("second run", recap(out), {h: (0, 0) for h in HOSTS}, out)

    with open(readme("desk-2"), "a") as f:
        f.write("changed by hand\r\n")
    out = play("-e", "product_state=verified")
    expect("verified after a change on desk-2", recap(out),
           {"desk-1": (0, 0), "desk-2": (0, 1), "desk-3": (0, 0), "desk-4": (0, 0)}, out)
    if "README.TXT" not in out:
        sys.exit("verified: the changed file is not named\n" + out)
    out = play()
    expect("present repairs it", recap(out),
           {"desk-1": (0, 0), "desk-2": (1, 0), "desk-3": (0, 0), "desk-4": (0, 0)}, out)
    out = play("-e", "product_state=verified")
    expect("verified after the repair", recap(out), {h: (0, 0) for h in HOSTS}, out)

    out = play("-e", "product_state=absent")
    expect("absent", recap(out), {h: (1, 0) for h in HOSTS}, out)
    if any(os.path.exists(os.path.dirname(readme(h))) for h in HOSTS):
        sys.exit("absent: something is left\n" + out)
    out = play("-e", "product_state=absent")
    expect("absent again", recap(out), {h: (0, 0) for h in HOSTS}, out)

    before = sorted(os.path.join(d, n) for d, _, names in os.walk(work) for n in names
                    if "ansible-" not in d)
    out = play("--check", "--diff")
    expect("check mode", recap(out), {h: (1, 0) for h in HOSTS}, out)
    after = sorted(os.path.join(d, n) for d, _, names in os.walk(work) for n in names
                   if "ansible-" not in d)
    if before != after or any(os.path.exists(readme(h)) for h in HOSTS):
        sys.exit("check mode changed the machines\n" + out)
    print("all as expected")


main()
