-- The role the classroom's workstations log in with: only the rights the program needs.
--   psql -h SERVER -U OWNER -d DATABASE -v role=evrimo_class [-v password=...] -f scripts/classroom-role.sql
-- Run it as the owner of the database's tables (the one who built them with evrimo-builddb or evrimo-copydb), after
-- they exist. Without -v password, give the role its password with \password in psql. The role may: read the schema
-- version, the catalogue (PerPsyTst) and the questions (Psy); read and add subjects (Person); read, add and change
-- rows of results (PsyP); read and add finished runs (Runs) and the identifiers of submissions (Submissions); change the questionnaire's counts (Ank.KolR); read, add and remove the answers of a class session's
-- runs in progress (RunsInProgress, removed when the run is stored). Rescoring the stored runs (evrimo-score --rescore
-- --apply) changes runs and is the owner's. Nothing else: no other deleting, no other changes, no new tables.
\set ON_ERROR_STOP on

SELECT NOT EXISTS (SELECT FROM pg_roles WHERE rolname = :'role') AS evrimo_new_role \gset
\if :evrimo_new_role
CREATE ROLE :"role" LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOINHERIT;
\endif
\if :{?password}
ALTER ROLE :"role" PASSWORD :'password';
\endif

BEGIN;
REVOKE ALL ON ALL TABLES IN SCHEMA public FROM :"role";
REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM :"role";
REVOKE CREATE ON SCHEMA public FROM :"role";
GRANT CONNECT ON DATABASE :"DBNAME" TO :"role";
GRANT USAGE ON SCHEMA public TO :"role";
GRANT SELECT ON evrimoschema, perpsytst, psy TO :"role";
GRANT SELECT, INSERT ON person TO :"role";
GRANT SELECT, INSERT, UPDATE ON psyp TO :"role";
GRANT SELECT, INSERT ON runs TO :"role";
GRANT SELECT, INSERT ON submissions TO :"role";
GRANT SELECT, INSERT, DELETE ON runsinprogress TO :"role";
GRANT SELECT ON ank TO :"role";
GRANT UPDATE (kolr) ON ank TO :"role";
COMMIT;
